/*
 * Lists the Device folder's .bin files in the order iteration yields them and logs each one.
 * imageEntryText strips the extension for display. restoredSelection maps a stored index to a list
 * entry.
 */
#include "ImageList.h"

#include <QDirIterator>
#include <QFileInfo>

#include <cerrno>

bool scanImages(const ImageContext &context, QStringList &images)
{
    images.clear();
    const QFileInfo folder(context.deviceFolder);
    // A folder that exists but can't be listed fails with EACCES. A missing folder falls through,
    // gives no names and ends with ENOENT.
    if (folder.isDir() && (!folder.isReadable() || !folder.isExecutable())) {
        context.log.print("Invalid file handle. Error is %u\r\n", unsigned(EACCES));
        return false;
    }
    // QDirIterator gives the names in the order the file system keeps them.
    QDirIterator it(context.deviceFolder, {QStringLiteral("*.bin")}, QDir::Files);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        // The first name is logged as "First" and the rest as "Next", keyed on whether the list is
        // still empty.
        context.log.print(images.isEmpty() ? "First file name is %s\r\n" : "Next file name is %s\r\n",
                          name.toUtf8().constData());
        images.append(name);
    }
    if (images.isEmpty()) {
        // No folder, or no image in it.
        context.log.print("Invalid file handle. Error is %u\r\n", unsigned(ENOENT));
        return false;
    }
    return true;
}

QString imageEntryText(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // "a.b.bin" becomes "a.b", and a name without a dot stays whole.
    return dot < 0 ? fileName : fileName.left(dot);
}

int restoredSelection(int storedIndex, qsizetype imageCount)
{
    const int index = storedIndex < 0 ? 0 : storedIndex;
    // With 5 images, a stored -3 gives 0 and a stored 5 gives -1. An empty list always gives -1.
    return index < imageCount ? index : -1;
}
