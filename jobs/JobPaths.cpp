/*
 * Judges and resolves a job's paths on their cleaned form, so 'a/../b' counts the same as 'b'.
 */
#include "jobs/JobPaths.h"

#include <QDir>

std::optional<QString> jobPathRefusal(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("an empty path");
    if (QDir::isAbsolutePath(path))
        return QStringLiteral("'%1' is an absolute path; the job's paths are relative to its folder").arg(path);
    const QString clean = QDir::cleanPath(path);
    // Cleaning exposes a climb hidden inside a path, e.g. 'sub/../../x' becomes '../x', while a
    // name like '..x' stays allowed.
    if (clean == QLatin1String("..") || clean.startsWith(QLatin1String("../")))
        return QStringLiteral("'%1' leaves the job's folder").arg(path);
    if (clean == QLatin1String("."))
        return QStringLiteral("'%1' names the job's folder, not a file").arg(path);
    return std::nullopt;
}

QString jobPathIn(const QString &folder, const QString &path)
{
    return QDir::cleanPath(QDir(folder).filePath(path));
}
