/*
 * Turns a description's file name into a relative "/"-separated path, rejecting any name that
 * could escape the folder.
 */
#include "updater/InstallName.h"

#include <QStringList>

std::optional<QString> installName(const QString &name)
{
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char(':'))
        || path.endsWith(QLatin1Char('/')) || path.contains(QChar(0)))
        return std::nullopt;
    QStringList parts;
    // Empty and "." parts are dropped, so "a//./b" becomes "a/b". A name made only of "." parts
    // leaves nothing and is rejected.
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return std::nullopt;
        if (part != QLatin1String("."))
            parts << part;
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QLatin1Char('/'));
}
