/*
 * Builds and keeps the run records of NAND operations. beginNandRecord stamps the start and fills
 * in the name, the options, the devices and, for Download, the checked files with their checksums.
 * The operation's ending stamps the end and calls keepNandRecord. NandRecordSequence replaces its
 * job on each call to next, dropping the earlier record unkept, and keeps the last one when it is
 * destroyed.
 */
#include "nand/NandRecord.h"

#include "checksum/FileChecksum.h"
#include "session/OperationRecord.h"

#include <QDateTime>
#include <QJsonObject>

namespace {
QString operationName(NandOperation operation)
{
    switch (operation) {
    case NandOperation::Refresh: return QStringLiteral("NAND Refresh");
    case NandOperation::ReadBadBlocks: return QStringLiteral("NAND Read Bad Blocks");
    case NandOperation::Download: return QStringLiteral("NAND Download");
    case NandOperation::EraseRange: return QStringLiteral("NAND Erase");
    case NandOperation::EraseAll: return QStringLiteral("NAND Erase All");
    // ReadBlocks takes the name after the switch, which also covers any value outside the enum.
    case NandOperation::ReadBlocks: break;
    }
    return QStringLiteral("NAND Read");
}

QJsonObject operationOptions(NandOperation operation, const NandInputs &in)
{
    switch (operation) {
    case NandOperation::EraseRange: return {{"firstBlock", in.eraseFirst}, {"lastBlock", in.eraseLast}};
    case NandOperation::ReadBlocks: return {{"firstBlock", in.readFirst}, {"blockCount", in.readCount}};
    case NandOperation::Download:
        // A download records fatStartBlock only when the FAT box was checked. Refresh, Read Bad
        // Blocks and Erase All record empty options.
        return in.fatChecked ? QJsonObject{{"fatStartBlock", in.fatStartBlock}} : QJsonObject{};
    case NandOperation::Refresh:
    case NandOperation::ReadBadBlocks:
    case NandOperation::EraseAll: break;
    }
    return {};
}

// The checked files as the download will write them; for the NAND a file's start is its block.
void addDownloadFiles(RunRecord &record, const NandJob &job)
{
    // fileSlots and fileChecked both hold three entries, so k indexes both.
    for (size_t k = 0; k < job.state.fileSlots.size(); ++k) {
        if (!job.inputs.fileChecked[k])
            continue;
        const NandFileSlot &slot = job.state.fileSlots[k];
        record.files.append(
            {slot.path, slot.content.size(), job.inputs.fileStartBlock[k],
             checksum::update(checksum::kInitial, slot.content.constData(), size_t(slot.content.size()))});
        // bytes sums the checked files' contents: files of 1000 and 2500 bytes give 3500.
        record.bytes += slot.content.size();
    }
}
} // namespace

void beginNandRecord(NandJob &job, NandOperation operation, const CurrentDevice &image)
{
    RunRecord record;
    record.start = QDateTime::currentDateTime();
    record.operation = operationName(operation);
    record.options = operationOptions(operation, job.inputs);
    record.image = recordedDevice(image);
    // With no confirmed box, the record's box stays as a default RunRecord leaves it.
    if (job.box)
        record.box = recordedDevice(*job.box);
    if (operation == NandOperation::Download)
        addDownloadFiles(record, job);
    job.record = std::move(record);
}

void keepNandRecord(NandJob &job)
{
    keepOperationRecord(job.records, job.record, job.exchange.log(), job.stop.stop_requested(),
                        [&job](const QString &error) { job.view.message(error); });
}

NandRecordSequence::~NandRecordSequence()
{
    if (last_)
        keepNandRecord(*last_);
}

NandJob &NandRecordSequence::next(NandJob job, NandOperation operation, const CurrentDevice &image)
{
    // emplace destroys the previous job and its record without keeping it.
    last_.emplace(std::move(job));
    // Cleared so the ending leaves keeping to the destructor, which keeps the record after the
    // operation has ended it.
    last_->keepsRecord = false;
    beginNandRecord(*last_, operation, image);
    return *last_;
}
