#include "shell/ImageSelection.h"

#include "catalogue/ImageHeader.h"
#include "link/BoxIdentity.h"

#include <QFile>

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

bool loadImage(const ImageContext &context, const QString &fileName, DeviceImage &image, qint64 maxBytes)
{
    const QString path = context.deviceFolder + QLatin1Char('/') + fileName;
    const QByteArray pathText = path.toUtf8();
    context.log.print("Load Binary File Name = %s\r\n", pathText.constData());

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        context.prompter.message(QStringLiteral("Cannot Open File!"), context.caption);
        context.log.print("Cannot Open File!\r\n");
        return false;
    }
    const qint64 size = file.size();
    context.log.print(" ☞<%s> File Size = %lld\r\n", pathText.constData(), static_cast<long long>(size));

    // An image needs its whole header, and one larger than any flash is no image: it is not read
    // (a file of gigabytes would hold the window and its memory for long).
    QByteArray bytes;
    if (size >= DeviceImage::kHeaderSize && size <= maxBytes)
        bytes = file.read(size);
    if (bytes.size() < DeviceImage::kHeaderSize || bytes.size() != size) {
        context.prompter.message(QStringLiteral("Failed to read file!"), context.caption);
        context.log.print("Failed to read file!");
        return false;
    }
    image.fileName = fileName;
    image.bytes = bytes;
    return true;
}

bool selectImage(const ImageContext &context, int index, const DeviceCatalogue &catalogue, SelectionState &state)
{
    const QString fileName = index >= 0 && index < state.images.size() ? state.images[index] : QString();
    const QByteArray nameText = fileName.toUtf8();
    const qint64 maxBytes = catalogue.largestFlashBytes() + DeviceImage::kHeaderSize;
    if (!loadImage(context, fileName, state.image, maxBytes)) {
        context.prompter.message(QStringLiteral("Binary File Can't Select!"), context.caption);
        context.log.print("Binary File < %s > Read Fail!\r\n", nameText.constData());
        context.status.setFirstLine(QStringLiteral(" Device < %1 > can't select!").arg(fileName));
        return false;
    }
    context.log.print("Binary File < %s > Selected!\r\n", nameText.constData());
    context.status.setFirstLine(QStringLiteral(" Device < %1 > is selected!").arg(fileName));

    const ImageHeader header = ImageHeader::from(state.image.bytes);
    state.device = catalogueDevice(catalogue, header.number, header.version);
    context.status.setSecondLine(QStringLiteral(" [") + state.device.name + QStringLiteral("] - Version ")
                                 + versionText(header.version));
    return true;
}
