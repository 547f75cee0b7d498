/*
 * Uses Qt's runtime location, falls back to the temporary folder when Qt reports none, and creates
 * the folder.
 */
#include "platform/RuntimeFolder.h"

#include <QDir>
#include <QStandardPaths>

QString runtimeFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QDir().mkpath(folder);
    return folder;
}
