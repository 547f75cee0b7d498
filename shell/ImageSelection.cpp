/*
 * Turns an entry of the image list into the selected device. imagePath resolves where the file
 * lies, loadImage reads it whole through the context's fileWait, and selectImage, on success,
 * parses the header and looks the number up in the catalogue. readImageFile only touches the file,
 * so every prompt and log line comes from loadImage. On any failure, SelectionState keeps its
 * previous image and device.
 */
#include "shell/ImageSelection.h"

#include "catalogue/ImageHeader.h"
#include "link/BoxIdentity.h"

#include <QDir>
#include <QFile>

// Number and version come from the caller, and the name, sizes and IDs from the catalogue entry.
CurrentDevice catalogueDevice(const DeviceCatalogue &catalogue, uint16_t number, uint16_t version)
{
    const DeviceCatalogueEntry entry = catalogue.findByNumber(number);
    CurrentDevice device;
    device.number = number;
    device.version = version;
    device.name = entry.name;
    device.sectorSizeKB = entry.sectorSizeKB;
    device.flashSizeKB = entry.flashSizeKB;
    device.chipId = entry.chipId;
    device.interFlashManufId = entry.interFlashManufId;
    device.interFlashDevId = entry.interFlashDevId;
    return device;
}

QString imagePath(const QString &deviceFolder, const QString &image)
{
    // An absolute path is used as it stands, while "a.bin" becomes the folder, a slash and
    // "a.bin".
    return QDir::isAbsolutePath(image) ? image : deviceFolder + QLatin1Char('/') + image;
}

namespace {
// What reading an image file found.
struct ImageFile {
    bool opened = false;
    qint64 size = 0;
    QByteArray bytes; // the whole file; nothing when it has no image's size
};

ImageFile readImageFile(const QString &path)
{
    ImageFile found;
    QFile file(path);
    // When the file can't be opened, size stays 0 and bytes stays empty.
    found.opened = file.open(QIODevice::ReadOnly);
    if (!found.opened)
        return found;
    found.size = file.size();
    // An image needs its whole header, and a file past the largest image is none: it is not read
    // (a file of gigabytes would hold its memory for long).
    if (found.size >= DeviceImage::kHeaderSize && found.size <= DeviceImage::kMaxSize)
        found.bytes = file.read(found.size);
    return found;
}
} // namespace

bool loadImage(const ImageContext &context, const QString &fileName, DeviceImage &image)
{
    const QString path = imagePath(context.deviceFolder, fileName);
    const QByteArray pathText = path.toUtf8();
    context.log.print("Load Binary File Name = %s\r\n", pathText.constData());

    ImageFile found;
    // found and path are captured by reference, so fileWait must return only after the read has
    // run.
    context.fileWait([&found, &path] { found = readImageFile(path); });
    if (!found.opened) {
        context.prompter.message(QStringLiteral("Cannot Open File!"), context.caption);
        context.log.print("Cannot Open File!\r\n");
        return false;
    }
    context.log.print(" ☞<%s> File Size = %lld\r\n", pathText.constData(), static_cast<long long>(found.size));
    // The inequality catches a short read. A file refused for its size fails here too, because its
    // bytes are empty.
    if (found.bytes.size() < DeviceImage::kHeaderSize || found.bytes.size() != found.size) {
        context.prompter.message(QStringLiteral("Failed to read file!"), context.caption);
        context.log.print("Failed to read file!");
        return false;
    }
    // The image is written only after every check has passed, so a failure leaves it unchanged.
    image.fileName = fileName;
    image.bytes = found.bytes;
    return true;
}

bool selectImage(const ImageContext &context, int index, const DeviceCatalogue &catalogue, SelectionState &state)
{
    // An out-of-range index passes an empty name on to loadImage.
    const QString fileName = index >= 0 && index < state.images.size() ? state.images[index] : QString();
    const QByteArray nameText = fileName.toUtf8();
    if (!loadImage(context, fileName, state.image)) {
        context.prompter.message(QStringLiteral("Binary File Can't Select!"), context.caption);
        context.log.print("Binary File < %s > Read Fail!\r\n", nameText.constData());
        context.status.setFirstLine(QStringLiteral(" Device < %1 > can't select!").arg(fileName));
        return false;
    }
    context.log.print("Binary File < %s > Selected!\r\n", nameText.constData());
    context.status.setFirstLine(QStringLiteral(" Device < %1 > is selected!").arg(fileName));

    // The bytes hold at least kHeaderSize here, as loadImage checked.
    const ImageHeader header = ImageHeader::from(state.image.bytes);
    state.device = catalogueDevice(catalogue, header.number, header.version);
    context.status.setSecondLine(QStringLiteral(" [") + state.device.name + QStringLiteral("] - Version ")
                                 + versionText(header.version));
    return true;
}
