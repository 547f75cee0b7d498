/*
 * Reads a range of the MASTER chip's flash into a caller's buffer. masterReadRefusal checks length
 * and range beforehand. masterReadWorker starts the run, runs readSteps and records the outcome
 * with keepReadRecord. It then reports a stop or a failure, leaves download mode through
 * exitDownload, and calls ended only when the run was not stopped. readSteps opens the link and
 * checks the MASTER chip ID, plus the internal flash IDs when the report flags them. It then
 * fetches the data, checks the MASTER status and ends communication, turning Ok into Finished.
 */
#include "programming/MasterRead.h"

#include "session/OperationRecord.h"
#include "platform/HexText.h"
#include "programming/ChipCommands.h"

#include <QJsonObject>

namespace {
ExchangeResult readSteps(RunContext &run, ChipCommands &chip, const CurrentDevice &device, uint32_t start,
                         uint32_t length, uint8_t *destination, const std::function<void(int)> &progress)
{
    if (!chip.openLinkForRun())
        return kAlreadyReported;
    ChipIdReport report{};
    if (const auto r = chip.queryChipIds(report); r != ExchangeResult::Ok) {
        run.message(QStringLiteral("Read ID Error!"));
        return r;
    }
    // Only the MASTER chip matters here; the PACK sockets are not looked at.
    if (report[1] != device.chipId) {
        run.message(QStringLiteral("Read ID → ERROR!"));
        return ExchangeResult::CommFailed;
    }
    // The internal flash IDs are checked only when report[0] is 1.
    if (report[0] == 1) {
        if (report[15] != device.interFlashDevId) {
            run.message(QStringLiteral("Internal Flash Device ID → ERROR!"));
            return ExchangeResult::CommFailed;
        }
        if (report[8] != device.interFlashManufId) {
            run.message(QStringLiteral("Internal Flash Manufacturer ID → ERROR!"));
            return ExchangeResult::CommFailed;
        }
    }
    SocketStatus status{};
    if (const auto r = chip.fetchChipData(start, length, destination, status, progress); r != ExchangeResult::Ok) {
        // A refused or broken read would otherwise end with nothing on screen.
        if (r == ExchangeResult::CommFailed)
            run.message(QStringLiteral("Read Master Chip → ERROR!"));
        return r;
    }
    // A transfer that returned Ok can still carry a nonzero MASTER status, which is treated as a
    // failed read.
    if (status[0] != 0) {
        run.message(QStringLiteral("Read Master Chip → ERROR!"));
        return ExchangeResult::CommFailed;
    }
    const ExchangeResult ended = chip.commEnd(status);
    // Finished rather than Ok marks a completed read for keepReadRecord and the caller; a failing
    // commEnd passes its own code on.
    return ended == ExchangeResult::Ok ? ExchangeResult::Finished : ended;
}

// Only the MASTER socket takes part in a read.
void keepReadRecord(RunContext &run, ExchangeResult code, uint32_t start, uint32_t length)
{
    RunRecord &record = run.record;
    const bool read = code == ExchangeResult::Finished;
    RunRecord::Socket &master = record.sockets[0];
    master.inUse = true;
    // Checked in this order: a finished read is Good; otherwise refused, then stopped, then
    // Failed.
    master.result = read            ? RunRecord::Result::Good
                    : run.refused   ? RunRecord::Result::NotRun
                    : run.stopped() ? RunRecord::Result::Unfinished
                                    : RunRecord::Result::Failed;
    if (master.result == RunRecord::Result::Failed) {
        master.failedStep = QStringLiteral("Read Master");
        // Only a Failed result gets a range, the whole requested span: start 0x100, length 0x200
        // gives 0x100..0x2FF.
        master.range = RunRecord::Range{start, start + length - 1};
    }
    record.bytes = read ? length : 0;
    // Here stopped is checked first, so a read that finished after a stop still ends as Stopped.
    record.ending = run.stopped() ? RunRecord::Ending::Stopped
                    : read        ? RunRecord::Ending::Finished
                    : run.refused ? RunRecord::Ending::Refused
                                  : RunRecord::Ending::Failed;
    run.keepRecord();
}
} // namespace

std::optional<QString> masterReadRefusal(uint32_t start, uint32_t length, const CurrentDevice &device)
{
    // Done in 64 bits so neither the KB-to-byte conversion nor start + length can wrap.
    const uint64_t flashBytes = uint64_t(device.flashSizeKB) * 1024u;
    if (length == 0)
        return QStringLiteral("Read Length has to be over 1");
    if (length > flashBytes)
        return QStringLiteral("Read Length is over!")
               + QString::asprintf("\r\nUnder Internal Flash Size = %d[KB]", int(device.flashSizeKB));
    // The box refuses a range past the flash, which would end the read with nothing to show.
    if (uint64_t(start) + length > flashBytes)
        return QStringLiteral("Read Range is over!")
               + QString::asprintf("\r\n0x%08X + %u byte ends past the Internal Flash Size = %d[KB]", start, length,
                                   int(device.flashSizeKB));
    return std::nullopt;
}

void masterReadWorker(RunContext &run, const CurrentDevice &device, uint32_t start, uint32_t length,
                      uint8_t *destination, const std::function<void(int)> &progress,
                      const std::function<void(ExchangeResult)> &ended)
{
    run.beginRun();
    run.record.operation = QStringLiteral("Read Master");
    run.record.options = QJsonObject{{"address", QString::asprintf("%08X", start)}, {"length", qint64(length)}};
    run.record.image = recordedDevice(device);
    ChipCommands chip(run);
    const ExchangeResult code = readSteps(run, chip, device, start, length, destination, progress);
    keepReadRecord(run, code, start, length);
    // Stopped by the closing window: only the log tells.
    if (run.stopped())
        chip.reportStopped();
    else
        chip.reportFailure(code);
    exitDownload(run.exchange);
    // ended is not called after a stop, so the caller sees only results of runs that were not
    // stopped.
    if (!run.stopped())
        ended(code);
}

QString hexGroupsText(const QByteArray &data, qint64 first, qint64 last)
{
    // Any out-of-range or reversed bounds give an empty text; first and last are inclusive, so
    // 0..15 takes 16 bytes.
    if (first < 0 || last < first || last >= data.size())
        return {};
    return hexCopyText(QByteArrayView(data).sliced(qsizetype(first), qsizetype(last - first + 1)));
}
