/*
 * Reads the device number and version from the start of each image file in the Device folder, adds
 * what the catalogue says about that number, and turns such a row into its display texts.
 * collectDeviceInformation calls readImageHeader once per file. When a header can't be read, the
 * function still appends a row, so the rows match the image list one for one. Failures are
 * reported through the context's prompter and log.
 */
#include "shell/DeviceInformation.h"

#include "catalogue/ImageHeader.h"
#include "link/BoxIdentity.h"
#include "shell/DeviceImage.h"

#include <QFile>

namespace {
// Eight bytes are asked for, though only the first DeviceImage::kHeaderSize must be present. A
// 6-byte file still yields a 6-byte header.
constexpr qint64 kHeaderRead = 8;
}

bool readImageHeader(const ImageContext &context, const QString &fileName, QByteArray &header)
{
    // fileName is always joined to the Device folder here.
    const QString path = context.deviceFolder + QLatin1Char('/') + fileName;
    context.log.print("Load Binary File Name = %s\r\n", path.toUtf8().constData());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        context.prompter.message(QStringLiteral("Cannot Open File!"), context.caption);
        context.log.print("Cannot Open File!\r\n");
        return false;
    }
    // A shorter file is read as far as it goes, but the device number and version must be there.
    const QByteArray bytes = file.read(kHeaderRead);
    // A 3-byte file stops here, since it is shorter than the header.
    if (bytes.size() < DeviceImage::kHeaderSize) {
        context.prompter.message(QStringLiteral("Failed to read file!"), context.caption);
        context.log.print("Failed to read file! -> <%s>\r\n", fileName.toUtf8().constData());
        return false;
    }
    header = bytes;
    return true;
}

QList<DeviceInformationRow> collectDeviceInformation(const ImageContext &context, const QStringList &images,
                                                     const DeviceCatalogue &catalogue)
{
    QList<DeviceInformationRow> rows;
    for (const QString &fileName : images) {
        DeviceInformationRow row;
        row.fileName = fileName;
        QByteArray header;
        if (!readImageHeader(context, fileName, header)) {
            // The terminator entry's name stands for an unreadable image, and number, version and
            // sizes stay at zero.
            row.deviceName = DeviceCatalogueEntry::terminator().name;
            rows.append(row);
            continue;
        }
        row.number = ImageHeader::from(header).number;
        row.version = ImageHeader::from(header).version;
        const DeviceCatalogueEntry entry = catalogue.findByNumber(row.number);
        row.deviceName = entry.name;
        row.sectorSizeKB = entry.sectorSizeKB;
        row.flashSizeKB = entry.flashSizeKB;
        rows.append(row);
    }
    return rows;
}

QStringList deviceInformationTexts(const DeviceInformationRow &row)
{
    // The number is padded to four hex digits, so 0x12 shows as "0x0012". The sizes go out as
    // signed decimals.
    return {row.deviceName,
            QString::asprintf("0x%04X", row.number),
            versionText(row.version),
            QString::asprintf("%d", int32_t(row.sectorSizeKB)),
            QString::asprintf("%d", int32_t(row.flashSizeKB)),
            row.fileName};
}
