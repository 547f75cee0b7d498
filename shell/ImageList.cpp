#include "shell/ImageList.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

bool scanImages(const ImageContext &context, QStringList &images)
{
    images.clear();
    const QFileInfo folder(context.deviceFolder);
    if (folder.isDir() && (!folder.isReadable() || !folder.isExecutable())) {
        context.log.print("Invalid file handle. Error is %u\r\n", unsigned(EACCES));
        return false;
    }
    QDirIterator it(context.deviceFolder, {QStringLiteral("*.bin")}, QDir::Files);
    while (it.hasNext())
        images.append(QFileInfo(it.next()).fileName());
    // In the order the original platform's file system lists a folder, by name whatever its case,
    // so the list, and the entry a stored index selects, stays the same when a file is added.
    std::sort(images.begin(), images.end(), [](const QString &a, const QString &b) {
        const int folded = QString::compare(a.toUpper(), b.toUpper());
        return folded != 0 ? folded < 0 : a < b;
    });
    for (qsizetype i = 0; i < images.size(); ++i)
        context.log.print(i == 0 ? "First file name is %s\r\n" : "Next file name is %s\r\n",
                          images[i].toUtf8().constData());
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
    return dot < 0 ? fileName : fileName.left(dot);
}

int restoredSelection(int storedIndex, qsizetype imageCount)
{
    const int index = storedIndex < 0 ? 0 : storedIndex;
    return index < imageCount ? index : -1;
}

int restoredSelection(int storedIndex, const QString &storedName, const QStringList &images)
{
    const int index = restoredSelection(storedIndex, images.size());
    if (storedName.isEmpty() || (index >= 0 && images[index] == storedName))
        return index;
    const qsizetype named = images.indexOf(storedName);
    return named >= 0 ? int(named) : index;
}
