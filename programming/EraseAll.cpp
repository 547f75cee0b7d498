/*
 * Erase-all operation: eraseAllWorker starts the run, records the device and passes the result of
 * eraseAllSteps to endRun. eraseAllSteps opens the link, checks chip and flash identity, erases
 * through eraseEverySector, then ends communication and checks the sockets a last time before
 * reporting the time. eraseEverySector erases sector by sector and checks the sockets after each
 * one, keeping the current range in run.workingRange. Any result other than Ok returns at once and
 * skips the later steps.
 */
#include "programming/EraseAll.h"

#include "session/OperationRecord.h"
#include "programming/ThresholdProgress.h"

namespace {
constexpr ExchangeResult kOk = ExchangeResult::Ok;

ExchangeResult eraseAllSteps(RunContext &run, ChipCommands &chip, const CurrentDevice &device)
{
    if (!chip.openLinkForRun())
        return kAlreadyReported;
    if (const auto r = chip.checkIdentity(device.chipId, device.interFlashManufId, device.interFlashDevId); r != kOk)
        return r;
    qint64 start = 0;
    if (const auto r = eraseEverySector(run, chip, FlashGeometry::of(device), start); r != kOk)
        return r;
    SocketStatus status{};
    if (const auto r = chip.commEnd(status); r != kOk)
        return r;
    // Set before checkSockets, so the closing check counts as done even when it fails.
    run.closingCheckDone = true;
    if (!chip.checkSockets(0, status.data(), QStringLiteral("Flash Erase All Complete"), true))
        return kAlreadyReported;

    // The clock difference is printed as whole seconds; 0 gets the "< 1 sec" text.
    const qint64 elapsed = run.clock() - start;
    const QString summary = elapsed == 0 ? QStringLiteral("Erase All Time < 1 sec\r\n")
                                         : QString::asprintf("Erase All Time = %d sec\r\n", int(elapsed));
    run.log.print("\r\n%s", summary.toUtf8().constData());
    run.message(QStringLiteral("Erase All Complete!\r\n") + summary);
    return ExchangeResult::Finished;
}
} // namespace

ExchangeResult eraseEverySector(RunContext &run, ChipCommands &chip, const FlashGeometry &geometry, qint64 &startTime)
{
    run.log.print("☞ Total Erase Sector Count = %d\r\n", int(geometry.sectorCount));
    run.step = QStringLiteral("Flash Erase All");
    run.display.setPhase(WorkPhase::Erase);
    run.display.setTotalProgress(0);
    run.display.setTotalTextVisible(true);
    ThresholdProgress threshold;
    for (int i = 0; i < run.socketCount; ++i)
        if (run.socketGood[size_t(i)])
            run.display.setSocketText(i, QStringLiteral("Flash Erasing~"));
    startTime = run.clock();
    SocketStatus status{};
    for (uint32_t k = 0; k < geometry.sectorCount; ++k) {
        // Sector k covers k*sectorBytes up to the byte before the next sector: k = 2 with
        // 4096-byte sectors gives 8192..12287.
        run.workingRange = RunRecord::Range{k * geometry.sectorBytes, (k + 1) * geometry.sectorBytes - 1};
        if (const auto r = chip.eraseSector(k * geometry.sectorBytes, status); r != kOk)
            return r;
        // The last argument is true only for the final sector.
        if (!chip.checkSockets(0, status.data(), QStringLiteral("Flash Erase All"), k + 1 == geometry.sectorCount))
            return kAlreadyReported;
        run.log.print("\t\tSector[%02d] erased!\r\n", int(k));
        // Computed in 64 bits so it cannot overflow: 3 of 8 sectors gives 37; ThresholdProgress
        // decides whether the bar moves.
        const int percent = int(100ull * (k + 1) / geometry.sectorCount);
        if (threshold.reached(percent))
            run.display.setTotalProgress(percent);
        run.display.setStepLine({"Sector[%02d] Erased", int(k)});
    }
    return kOk;
}

void eraseAllWorker(RunContext &run, const CurrentDevice &device)
{
    run.beginRun();
    run.record.image = recordedDevice(device);
    ChipCommands chip(run);
    chip.endRun(eraseAllSteps(run, chip, device));
}
