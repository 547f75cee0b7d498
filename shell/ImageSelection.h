#pragma once

#include "catalogue/CurrentDevice.h"
#include "catalogue/DeviceCatalogue.h"
#include "shell/DeviceImage.h"
#include "shell/ImageContext.h"

#include <QString>
#include <QStringList>

// What the main window knows of the images and the selected device.
struct SelectionState {
    QStringList images; // the image list: file names with extension, in folder order, then an open job's image
    DeviceImage image;
    CurrentDevice device;
};

// The device of number `number` and firmware version `version` as the catalogue describes it.
CurrentDevice catalogueDevice(const DeviceCatalogue &catalogue, uint16_t number, uint16_t version);

// Where an image of the list lies: a file name of the Device folder, or the absolute path of a
// job's image, which lives in the job's folder.
QString imagePath(const QString &deviceFolder, const QString &image);

// Reads the image `fileName` (see imagePath) whole into `image`, through the context's file wait.
// A file that can't be opened or read, that is too short to hold its header or longer than
// DeviceImage::kMaxSize, is reported and leaves `image` as it was; a file too long is refused
// before any of it is read.
bool loadImage(const ImageContext &context, const QString &fileName, DeviceImage &image);

// Loads list entry `index` (-1 or out of range: no file) and, when it loads, fills the device
// from its header and the catalogue (an empty one names it "Not Registered!") and shows it in the
// status lines. A failed selection is reported and leaves the image and the device as they were.
bool selectImage(const ImageContext &context, int index, const DeviceCatalogue &catalogue, SelectionState &state);
