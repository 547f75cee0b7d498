#pragma once

#include "CurrentDevice.h"
#include "DeviceCatalogue.h"
#include "DeviceImage.h"
#include "ImageContext.h"

#include <QString>
#include <QStringList>

// What the main window knows of the images and the selected device.
struct SelectionState {
    QStringList images; // the image list: file names with extension, in folder order
    DeviceImage image;
    CurrentDevice device;
};

// Reads the Device folder's file `fileName` whole into `image`. A file that can't be opened or
// read, or that is too short to hold its header, is reported and leaves `image` as it was.
bool loadImage(const ImageContext &context, const QString &fileName, DeviceImage &image);

// Loads list entry `index` (-1 or out of range: no file) and, when it loads, fills the device
// from its header and the catalogue and shows it in the status lines. A failed selection is
// reported and leaves the image and the device as they were.
bool selectImage(const ImageContext &context, int index, const DeviceCatalogue &catalogue, SelectionState &state);
