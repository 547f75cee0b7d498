#pragma once

#include "shell/ImageContext.h"

#include <QString>
#include <QStringList>

// Lists the "*.bin" files of the Device folder into `images` (file names with extension) sorted
// by name whatever its case, as the original platform's file system gives them; every image is
// listed. False, with the reason in the log, when the folder holds none or can't be read.
bool scanImages(const ImageContext &context, QStringList &images);

// What the device list shows for an image: its file name up to the last ".".
QString imageEntryText(const QString &fileName);

// The list entry to select at start for a stored "SelectedDev": a negative value means the
// first entry, one beyond the list means none (-1).
int restoredSelection(int storedIndex, qsizetype imageCount);
// The same, but when the entry at the stored index is not the image stored by name, the image of
// that name is selected wherever the list now has it.
int restoredSelection(int storedIndex, const QString &storedName, const QStringList &images);
