#include "ImageList.h"

#include <QDirIterator>
#include <QFileInfo>

#include <cerrno>

bool scanImages(const ImageContext &context, QStringList &images)
{
    images.clear();
    const QFileInfo folder(context.deviceFolder);
    unsigned error = ENOENT;
    if (folder.isDir() && (!folder.isReadable() || !folder.isExecutable()))
        error = EACCES;
    // QDirIterator reports names in the order the file system keeps them.
    QDirIterator it(context.deviceFolder, {QStringLiteral("*.bin")}, QDir::Files);
    while (error != EACCES && it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        context.log.print(images.isEmpty() ? "First file name is %s\r\n" : "Next file name is %s\r\n",
                          name.toUtf8().constData());
        images.append(name);
    }
    if (images.isEmpty()) {
        context.log.print("Invalid file handle. Error is %u\r\n", error);
        return false;
    }
    return true;
}

QString imageEntryText(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

int restoredSelection(int storedIndex, qsizetype imageCount)
{
    const int index = storedIndex < 0 ? 0 : storedIndex;
    return index < imageCount ? index : -1;
}
