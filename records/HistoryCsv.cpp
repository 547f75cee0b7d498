/*
 * Writes a header and rows as CSV text, field by field, with commas between fields and a CRLF
 * after each line.
 */
#include "records/HistoryCsv.h"

namespace {
QByteArray field(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (!bytes.contains('"') && !bytes.contains(',') && !bytes.contains('\r') && !bytes.contains('\n'))
        return bytes;
    // Inner quotes are doubled, so a"b becomes "a""b".
    return '"' + bytes.replace('"', "\"\"") + '"';
}

void appendLine(QByteArray &csv, const QStringList &fields)
{
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            csv += ',';
        csv += field(fields[i]);
    }
    csv += "\r\n";
}
} // namespace

QByteArray csvOf(const QStringList &header, const QList<QStringList> &rows)
{
    QByteArray csv("\xEF\xBB\xBF");
    appendLine(csv, header);
    for (const QStringList &row : rows)
        appendLine(csv, row);
    return csv;
}
