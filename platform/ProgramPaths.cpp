#include "platform/ProgramPaths.h"

#include <QDir>
#include <QFileInfo>

ProgramPaths ProgramPaths::fromProgramPath(const QString &programPath)
{
    const QFileInfo info(programPath);
    ProgramPaths paths;
    paths.programPath = programPath;
    // Only a dot in the file name counts, never one in a folder name.
    paths.baseName = info.fileName().contains(QLatin1Char('.')) ? info.completeBaseName() : info.fileName();
    paths.programFolder = info.absolutePath();
    paths.logPath = programPath + QStringLiteral(" Log.txt");
    return paths;
}

QString ProgramPaths::deviceFolder() const
{
    return QDir(programFolder).filePath(QStringLiteral("Device"));
}
