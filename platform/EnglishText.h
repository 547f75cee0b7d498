#pragma once

#include <QString>

// Plain English for the texts the operations show the operator, which are terse, partly Korean and
// carry numbers and file names, for whoever reads them as English: scripts reading varnelctl. The
// windows keep showing the texts as they are.
namespace englishtext {
// The English of a text as shown, or of each of its lines, joined by blanks; a text with a line
// this doesn't know comes back as it is.
QString of(const QString &shown);
} // namespace englishtext
