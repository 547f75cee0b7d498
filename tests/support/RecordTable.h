/*
 * Holds two fixed tables of which operations keep a record, one for each front end, and reads rows
 * of the same shape out of the README so that a test can compare them with RecordRow's defaulted
 * equality. readmeRecordRows finds the exact heading line. It skips ahead to the first line that
 * starts with a pipe and takes rows until the first line after that without one. Along the way it
 * drops the title and separator rows and removes backticks from each cell.
 */
#pragma once

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

// Which operations keep a record, as each front end's test drives them and as the README's table
// tells the operators: `record` is the record's operation, or "none".
struct RecordRow {
    QString frontEnd;
    QString operation;
    QString record;

    // Compares all three fields as text, so a README row equals a table row only when front end,
    // operation and record match exactly after trimming and backtick removal.
    bool operator==(const RecordRow &) const = default;
};

inline const QList<RecordRow> kVarnelRecords{
    {"Varnel", "RUN, the box runs the image", "none"},
    {"Varnel", "RUN, firmware loading", "Firmware Loading"},
    {"Varnel", "Program", "Program"},
    {"Varnel", "Verify", "Verify"},
    {"Varnel", "Blank Check", "Blank Check"},
    {"Varnel", "Auto", "Auto"},
    {"Varnel", "Erase All", "Erase All"},
    {"Varnel", "Read Master: Read Run", "Read Master"},
    {"Varnel", "NAND: Refresh", "NAND Refresh"},
    {"Varnel", "NAND: Read Bad Block", "NAND Read Bad Blocks"},
    {"Varnel", "NAND: Download", "NAND Download"},
    {"Varnel", "NAND: Erase", "NAND Erase"},
    {"Varnel", "NAND: Erase All", "NAND Erase All"},
    {"Varnel", "NAND: Read Block", "NAND Read"},
};

inline const QList<RecordRow> kVarnelctlRecords{
    {"varnelctl", "list", "none"},
    {"varnelctl", "identify", "none"},
    {"varnelctl", "load", "Firmware Loading"},
    {"varnelctl", "program", "Program"},
    {"varnelctl", "verify", "Verify"},
    {"varnelctl", "blank-check", "Blank Check"},
    {"varnelctl", "erase-all", "Erase All"},
    {"varnelctl", "job create", "none"},
    {"varnelctl", "run", "Auto"},
    {"varnelctl", "read-master", "Read Master"},
    {"varnelctl", "nand info", "NAND Refresh"},
    {"varnelctl", "nand bad-blocks", "NAND Read Bad Blocks"},
    {"varnelctl", "nand erase", "NAND Erase"},
    {"varnelctl", "nand erase-all", "NAND Erase All"},
    {"varnelctl", "nand download", "NAND Download"},
    {"varnelctl", "nand read", "NAND Read"},
};

// The rows of the README's table "Which operations keep a record", code quotes taken off.
inline QList<RecordRow> readmeRecordRows(const QString &readmePath)
{
    QFile file(readmePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QList<RecordRow> rows;
    // indexOf compares whole, untrimmed lines, so a heading with trailing spaces or a carriage
    // return is not found. heading is then -1, the loop condition fails at once and no rows come
    // back.
    const qsizetype heading = lines.indexOf(QStringLiteral("### Which operations keep a record"));
    bool inTable = false;
    for (qsizetype i = heading + 1; heading >= 0 && i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        // Non-pipe lines before the table are skipped; the first one after it ends the walk, so a
        // second table under the same heading is never read.
        if (!line.startsWith(QLatin1Char('|'))) {
            if (inTable)
                break;
            continue;
        }
        inTable = true;
        // Cuts one character from each end before splitting: "| Varnel | Program | Program |"
        // gives " Varnel ", " Program ", " Program ".
        QStringList cells = line.mid(1, line.size() - 2).split(QLatin1Char('|'));
        for (QString &cell : cells)
            cell = cell.trimmed().remove(QLatin1Char('`'));
        // The title row ("Front end"), the separator row (its first cell starts with '-') and any
        // row without exactly three cells are left out.
        if (cells.size() != 3 || cells[0] == QLatin1String("Front end") || cells[0].startsWith(QLatin1Char('-')))
            continue;
        rows.append({cells[0], cells[1], cells[2]});
    }
    return rows;
}
