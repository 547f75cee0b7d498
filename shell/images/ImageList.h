#pragma once

#include "ImageContext.h"

#include <QString>
#include <QStringList>

// Lists the "*.bin" files of the Device folder into `images` (file names with extension) in the
// order the folder gives them; nothing sorts them and every image is listed. False, with the
// reason in the log, when the folder holds none or can't be read.
bool scanImages(const ImageContext &context, QStringList &images);

// What the device list shows for an image: its file name up to the last ".".
QString imageEntryText(const QString &fileName);

// The list entry to select at start for a stored "SelectedDev": a negative value means the
// first entry, one beyond the list means none (-1).
int restoredSelection(int storedIndex, qsizetype imageCount);
