#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// A table as CSV (RFC 4180): UTF-8 with a byte order mark, so spreadsheet programs read Korean
// names right, `\r\n` line ends, and a field quoted when it holds a quote, comma or line break.
QByteArray csvOf(const QStringList &header, const QList<QStringList> &rows);
