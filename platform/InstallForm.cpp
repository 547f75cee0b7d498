#include "platform/InstallForm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

bool installedForAllUsers(const QString &programFolder)
{
    const QDir folder(programFolder);
    // The kernel answers for this process as it is (its effective rights), so a read-only mount
    // counts as well as the folder's own mode.
    return folder.exists(QString::fromLatin1(kPackageManagedMarker))
           || ::faccessat(AT_FDCWD, QFile::encodeName(programFolder).constData(), W_OK, AT_EACCESS) != 0;
}

QString logPathOf(const ProgramPaths &paths, const QString &userDataFolder)
{
    if (!installedForAllUsers(paths.programFolder))
        return paths.logPath;
    QDir().mkpath(userDataFolder);
    return QDir(userDataFolder).filePath(QFileInfo(paths.logPath).fileName());
}
