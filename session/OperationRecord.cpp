/*
 * Builds a record's device entry from the selected device or the confirmed box, and keeps records,
 * reporting any that fail.
 */
#include "session/OperationRecord.h"

RunRecord::Device recordedDevice(const CurrentDevice &device)
{
    return {device.number, device.name, versionText(device.version)};
}

RunRecord::Device recordedDevice(const ConfirmedBox &box)
{
    return {box.identity.deviceNumber, box.deviceName, versionText(box.identity.firmwareVersion), box.serial,
            box.simulated};
}

void keepOperationRecord(RecordKeeper &records, const RunRecord &record, MessageLog &log, bool stopped,
                         const std::function<void(const QString &)> &tell)
{
    if (const auto error = records.keep(record)) {
        log.print("%s\r\n", error->toUtf8().constData());
        // A stopped operation's failure is only logged.
        if (!stopped)
            tell(*error);
    }
}
