/*
 * Wraps one firmware load in a RunRecord. It notes the start time, the image's device, the device
 * the box ran before, and the file's path, size and checksum. It then runs FirmwareLoader, fills
 * in the end, the byte count and the ending, and hands the record to keepOperationRecord. Only a
 * successful load changes the session's box.
 */
#include "shell/FirmwareLoading.h"

#include "checksum/FileChecksum.h"
#include "session/OperationRecord.h"
#include "shell/FirmwareLoader.h"

#include <QDateTime>

bool loadFirmwareImage(Session &session, Prompter &prompter, LoaderDisplay &display, const DeviceImage &image,
                       const CurrentDevice &device, const QString &imagePath, const BoxIdentity &before,
                       std::stop_token stop)
{
    RunRecord record;
    record.start = QDateTime::currentDateTime();
    record.operation = QStringLiteral("Firmware Loading");
    record.image = recordedDevice(device);
    // What the box ran before; the catalogue may not know its device, so it goes by number.
    record.box = recordedDevice(session.boxOf(before, QString()));
    const QByteArray &bytes = image.bytes;
    // The checksum runs from checksum::kInitial over the whole image.
    record.files.append(
        {imagePath, bytes.size(), 0, checksum::update(checksum::kInitial, bytes.constData(), size_t(bytes.size()))});

    FirmwareLoader loader(session.exchange, prompter, session.caption, display);
    const bool loaded = loader.load(bytes, stop);
    record.end = QDateTime::currentDateTime();
    // Bytes are counted only on success, so a failed or stopped load records 0.
    record.bytes = loaded ? bytes.size() : 0;
    // Stopped takes precedence over the other two endings whenever the token has been asked to
    // stop by this point.
    record.ending = stop.stop_requested() ? RunRecord::Ending::Stopped
                    : loaded              ? RunRecord::Ending::Finished
                                          : RunRecord::Ending::Failed;
    keepOperationRecord(session.records, record, session.log, stop.stop_requested(),
                        [&](const QString &error) { prompter.message(error, session.caption); });
    if (loaded)
        session.setBox({device.number, device.version}, device.name);
    return loaded;
}
