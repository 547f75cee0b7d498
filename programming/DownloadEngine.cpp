/*
 * Runs one download job on the programmer box. It first reads every file and checks it against the
 * flash geometry and the files before it, then reopens the link and confirms the chip's identity.
 * Each file is then erased sector by sector, programmed, and verified, as the run options select,
 * and finally COMM End closes the exchange and the transfer time is reported. DownloadRun holds
 * the per-run state; ChipCommands sends each command to all sockets and judges their statuses.
 * Every step returns Ok to go on or the code to end with, and downloadWorker passes the result to
 * endRun. With no option besides Blank Check, the file checks are skipped and every sector is
 * blank-checked instead.
 */
#include "programming/DownloadEngine.h"

#include "session/OperationRecord.h"
#include "programming/DownloadFile.h"
#include "programming/EraseAll.h"
#include "programming/FilePlacement.h"

#include "firmware-file/DownloadImage.h"

#include <array>
#include <vector>

namespace {
// A chunk is one command payload, the most one Program Data or Verify Data packet carries.
constexpr int kChunk = CommandPacket::kMaxPayload;
constexpr ExchangeResult kOk = ExchangeResult::Ok;

enum class Phase { Program, Verify };

// What tells programming and verifying a file apart: the same chunks, other commands and words.
struct ChunkPass {
    Phase phase;
    // The ChipCommands member that sends one chunk, called through a pointer-to-member in
    // sendChunks.
    ExchangeResult (ChipCommands::*send)(const uint8_t *bytes, int count, SocketStatus &status);
    QString stepName;
    // Its two %d take the bytes done and the file size.
    const char *stepLine; // the step line's format
};

const ChunkPass kProgramPass{Phase::Program, &ChipCommands::programData, QStringLiteral("Auto Prog"),
                             "Write: %d/%d[byte]"};
const ChunkPass kVerifyPass{Phase::Verify, &ChipCommands::verifyData, QStringLiteral("Verify Data"),
                            "Verify: %d/%d[byte]"};

// A file as the run programs it, and the sectors it lies in.
struct PlacedFile {
    DownloadFile file;
    FilePlace place;
};

class DownloadRun {
public:
    // Geometry and phase weights are fixed once from the device and the options and stay constant
    // for the run.
    DownloadRun(RunContext &run, DownloadJob &job, const CurrentDevice &device)
        : run_(run), chip_(run), job_(job), device_(device), geometry_(FlashGeometry::of(device)),
          weights_(PhaseWeights::of(run.options))
    {
    }

    ExchangeResult steps();

private:
    ExchangeResult blankCheckOnly();
    ExchangeResult eraseAll();
    // Reads every file once and checks it against the flash and the files before it; a refusal
    // is told and ends the run before anything goes to the box.
    ExchangeResult checkFiles();
    ExchangeResult checkFile(int i, FileLayout &layout);
    ExchangeResult refuse(const QString &message, const QByteArray &log);
    ExchangeResult refuse(const LayoutFault &fault, const QString &path);
    ExchangeResult sizeOver(qint64 size);
    ExchangeResult fileSteps(int i);
    ExchangeResult eraseFile(int i);
    ExchangeResult programFile(int i);
    ExchangeResult verifyFile(int i);
    // Sends the file on from byte `sent` in chunks of at most 62 bytes, judging each reply and
    // the last chunk as final, with the file's progress and the step line.
    ExchangeResult sendChunks(int i, uint32_t sent, const ChunkPass &pass);
    ExchangeResult closing();
    void showFileProgress(int row, int cell, int total);

    RunContext &run_;
    ChipCommands chip_;
    DownloadJob &job_;
    const CurrentDevice &device_;
    const FlashGeometry geometry_;
    const PhaseWeights weights_;
    // What the run programs, read at its start.
    std::vector<PlacedFile> files_;
    // One status array is shared by every exchange of the run; each exchange refills it before it
    // is judged.
    SocketStatus status_{};
    // Restarted at the start of each file's erase, program and verify, so a file's cell only
    // updates when progress crosses its next threshold.
    ThresholdProgress threshold_;
    uint32_t totalSize_ = 0;
    // The transfer time is measured from here in closing.
    qint64 startTime_ = 0;
    bool eraseAllDone_ = false;
    // Names the last phase finished for a file; closing uses it as the step name when judging the
    // final COMM End.
    QString lastStep_;
};

ExchangeResult DownloadRun::steps()
{
    const RunOptions &o = run_.options;
    // True when only Blank Check, or nothing at all, is selected: no file is read, and the whole
    // flash is blank-checked.
    const bool blankCheckAlone = !o.checkEraseAll && !o.checkErase && !o.checkProgram && !o.checkVerify;
    if (!blankCheckAlone)
        if (const auto r = checkFiles(); r != kOk) {
            // Marks the run as refused for the ending; nothing has been sent to the box yet.
            run_.refused = true;
            return r;
        }
    // openLinkForRun has already told the user why it failed, so the result only needs to say
    // that.
    if (!chip_.openLinkForRun())
        return kAlreadyReported;
    if (const auto r = chip_.checkIdentity(device_.chipId, device_.interFlashManufId, device_.interFlashDevId);
        r != kOk)
        return r;
    // With Blank Check itself off as well, this only sends COMM End and judges it.
    if (blankCheckAlone)
        return blankCheckOnly();
    if (o.checkEraseAll)
        if (const auto r = eraseAll(); r != kOk)
            return r;

    run_.log.print("\r\n\r\n\r\n");
    run_.log.print("---------------------------------------\r\n");
    run_.log.print("--------  Start File Download  --------\r\n");
    run_.log.print("---------------------------------------\r\n\r\n");
    run_.log.print("Current Device Chip ID = 0x%02X\r\n", device_.chipId);
    run_.log.print("Current Device Sector Size = %d[KB]\r\n", int(device_.sectorSizeKB));
    run_.log.print("Current Device Flash Size = %d[KB]\r\n", int(device_.flashSizeKB));
    // The phase shown first is the first of Erase, Program and Verify that the options enable.
    run_.display.setPhase(o.checkErase ? WorkPhase::Erase : o.checkProgram ? WorkPhase::Program : WorkPhase::Verify);
    run_.display.setTotalProgress(0);
    run_.display.setTotalTextVisible(true);
    // After Erase All, startTime_ is left as eraseEverySector left it, so the timing does not
    // restart here.
    if (!eraseAllDone_)
        startTime_ = run_.clock();

    for (int i = 0; i < int(files_.size()); ++i)
        if (const auto r = fileSteps(i); r != kOk)
            return r;
    return closing();
}

ExchangeResult DownloadRun::blankCheckOnly()
{
    run_.step = QStringLiteral("Blank Check");
    if (run_.options.checkBlank) {
        for (uint32_t s = 0; s < geometry_.sectorCount; ++s) {
            // Range of sector s, e.g. with 4096-byte sectors sector 2 spans 8192 to 12287.
            run_.workingRange = RunRecord::Range{s * geometry_.sectorBytes, (s + 1) * geometry_.sectorBytes - 1};
            if (const auto r = chip_.blankCheck(s * geometry_.sectorBytes, geometry_.sectorBytes, status_); r != kOk)
                return r;
            if (!chip_.checkSockets(0, status_.data(), QStringLiteral("Blank Check"), true))
                return kAlreadyReported;
        }
    }
    if (const auto r = chip_.commEnd(status_); r != kOk)
        return r;
    // Set before the judgement, once the closing COMM End reply has arrived.
    run_.closingCheckDone = true;
    if (!chip_.checkSockets(0, status_.data(), QStringLiteral("Blank Check Complete"), true))
        return kAlreadyReported;
    run_.message(QStringLiteral("Blank Check Complete!"));
    // Finished rather than Ok, so the ending treats the run as completed.
    return ExchangeResult::Finished;
}

ExchangeResult DownloadRun::eraseAll()
{
    if (const auto r = eraseEverySector(run_, chip_, geometry_, startTime_); r != kOk)
        return r;
    run_.log.print("\r\nErase All Complete!\r\n");
    eraseAllDone_ = true;
    return kOk;
}

ExchangeResult DownloadRun::checkFiles()
{
    // The layout gathers each accepted file's place, so every later file is checked against the
    // flash and against all files before it.
    FileLayout layout = FileLayout::of(geometry_);
    for (int i = 0; i < job_.size(); ++i)
        if (const auto r = checkFile(i, layout); r != kOk)
            return r;
    // An optional last check over the whole job; any refusal text it returns refuses the run.
    if (run_.recheckFiles)
        if (const auto refusal = run_.recheckFiles())
            return refuse(*refusal, "Job is refused! <- " + refusal->toUtf8() + "\r\n");
    return kOk;
}

ExchangeResult DownloadRun::checkFile(int i, FileLayout &layout)
{
    const QString &path = job_.paths[i];
    // A record file's data sit at its own addresses: its start sector is known once it is read.
    const bool placed = firmware::formatOfFile(path) != firmware::Format::Bin;
    const int given = job_.startSectors[size_t(i)];
    // A binary's start is checked before the file is even read, with size 0 because its length is
    // not known yet.
    if (!placed)
        if (const auto fault = layout.checkStart(FilePlace::atUnit(given, 0, geometry_.sectorBytes)))
            return refuse(*fault, path);

    // The flash size is the limit for the read, which reports a larger file as TooLarge.
    DownloadFileRead read = readDownloadFile(path, geometry_.flashBytes);
    switch (read.result) {
    case DownloadFileRead::Result::Read: break;
    case DownloadFileRead::Result::Unreadable:
        return refuse(QStringLiteral("Cannot Open File!"), "Cannot Open File! <- " + path.toUtf8() + "\r\n");
    case DownloadFileRead::Result::Refused:
        return refuse(QStringLiteral("Download File is refused!\r\n\r\n") + read.refusal,
                      "Download File is refused! <- " + read.refusal.toUtf8() + "\r\n");
    case DownloadFileRead::Result::TooLarge:
        // On TooLarge the read's own size is logged; on success the file's size is logged after
        // placement.
        run_.log.print(" ☞ File Size = %d\r\n", int(read.fileSize));
        return sizeOver(read.fileSize);
    }
    DownloadFile &file = read.file;
    // A record file is placed where its data sit, and a binary at the given sector with its byte
    // length.
    const FilePlace place =
        placed ? recordFilePlace(file, geometry_) : FilePlace::atUnit(given, file.size(), geometry_.sectorBytes);
    file.address = uint32_t(place.address());
    // The actual start sector is written back into the job, which matters for record files whose
    // start only becomes known here.
    job_.startSectors[size_t(i)] = int(place.start);
    if (placed)
        if (const auto fault = layout.checkStart(place))
            return refuse(*fault, path);
    const uint32_t size = file.size();
    run_.log.print(" ☞ File Size = %d\r\n", int(size));
    // Catches a placed file whose data exceed the flash even though the read accepted it.
    if (size > geometry_.flashBytes)
        return sizeOver(size);
    // Every file sends at least its first byte, so an empty one can't be programmed.
    if (size == 0)
        return refuse(QStringLiteral("Download File is empty!\r\n") + path,
                      "Download File is empty! <- " + path.toUtf8() + "\r\n");
    // The end is checked only now because it needs the file's size.
    if (const auto fault = layout.checkEnd(place))
        return refuse(*fault, path);
    run_.display.setFileChecksum(i, file.checksum);
    run_.record.files.append({path, qint64(size), int(place.start), file.checksum});
    // A file counts toward the run's totals only once every check above has passed.
    totalSize_ += size;
    run_.record.bytes = totalSize_;
    layout.add(place);
    files_.push_back({std::move(file), place});
    return kOk;
}

ExchangeResult DownloadRun::refuse(const QString &message, const QByteArray &log)
{
    run_.message(message);
    run_.log.print("%s", log.constData());
    return kAlreadyReported;
}

ExchangeResult DownloadRun::refuse(const LayoutFault &fault, const QString &path)
{
    return refuse(fault.message(path), fault.logText(path));
}

ExchangeResult DownloadRun::sizeOver(qint64 size)
{
    return refuse(QStringLiteral("Download File Size is over!"),
                  "Download File Size is over!\r\n"
                      + QString::asprintf("  -> File Size = %lld, Internal Flash Size = %d\r\n",
                                          static_cast<long long>(size), int(geometry_.flashBytes))
                            .toUtf8());
}

void DownloadRun::showFileProgress(int row, int cell, int total)
{
    run_.display.setFileProgress(row, cell);
    run_.display.setTotalProgress(total);
}

ExchangeResult DownloadRun::fileSteps(int i)
{
    const DownloadFile &file = files_[size_t(i)].file;
    run_.log.print("\r\n\r\n\r\n <<<<<<<< %dth File Write >>>>>>>> \r\n", i + 1);
    run_.log.print("\r\n ☞ <%s> File Open!\r\n", file.path.toUtf8().constData());
    run_.log.print(" ☞ File Size = %d\r\n", int(file.size()));
    if (run_.options.checkErase)
        if (const auto r = eraseFile(i); r != kOk)
            return r;
    if (run_.options.checkProgram)
        if (const auto r = programFile(i); r != kOk)
            return r;
    if (run_.options.checkVerify)
        if (const auto r = verifyFile(i); r != kOk)
            return r;
    return kOk;
}

ExchangeResult DownloadRun::eraseFile(int i)
{
    const FilePlace &place = files_[size_t(i)].place;
    const int files = int(files_.size());
    // n is the number of sectors the file touches, each of which is erased whole.
    const uint32_t n = uint32_t(place.unitCount());
    run_.log.print("☞ Total Erase Sector Count = %d\r\n", int(n));
    run_.step = QStringLiteral("Sector Erase");
    run_.display.setPhase(WorkPhase::Erase);
    run_.display.setFileProgress(i, 0);
    threshold_.restart();
    uint32_t s = uint32_t(place.start);
    uint32_t address = s * geometry_.sectorBytes;
    // k counts 1 to n for progress, while s and address step through the sectors together.
    for (uint32_t k = 1; k <= n; ++k, ++s, address += geometry_.sectorBytes) {
        run_.workingRange = RunRecord::Range{address, address + geometry_.sectorBytes - 1};
        if (const auto r = chip_.eraseSector(address, status_); r != kOk)
            return r;
        // Only the last sector's judgement is final.
        if (!chip_.checkSockets(0, status_.data(), QStringLiteral("Sector Erase"), k == n))
            return kAlreadyReported;
        run_.log.print("\t\tSector[%02d] erased!\r\n", int(s));
        if (run_.options.checkBlank) {
            if (const auto r = chip_.blankCheck(address, geometry_.sectorBytes, status_); r != kOk)
                return r;
            if (!chip_.checkSockets(0, status_.data(), QStringLiteral("Blank Check"), true))
                return kAlreadyReported;
        }
        // e.g. with n = 4 sectors, k = 1 gives 25 and k = 4 gives 100.
        const int cell = int(100ull * k / n);
        if (threshold_.reached(cell))
            showFileProgress(i, cell, int((weights_.erase * k / n + 100ull * i) / files));
        run_.display.setStepLine({"Sector[%02d] Erased", int(s)});
    }
    lastStep_ = QStringLiteral("Sector Erase Complete");
    return kOk;
}

ExchangeResult DownloadRun::programFile(int i)
{
    const DownloadFile &file = files_[size_t(i)].file;
    run_.step = kProgramPass.stepName;
    run_.display.setPhase(WorkPhase::Program);
    run_.display.setFileProgress(i, 0);
    threshold_.restart();
    run_.log.print("\r\nSTART(☆). <Programming> Process\r\n");
    if (const auto res = chip_.programEnable(status_); res != kOk)
        return res;
    if (!chip_.checkSockets(0, status_.data(), QStringLiteral("Program Enable"), true))
        return kAlreadyReported;
    run_.workingRange = RunRecord::Range{file.address, file.address};
    // Auto Address Program sends the start address together with the first byte, so the chunks
    // begin at byte 1. This is why an empty file is refused earlier.
    if (const auto res = chip_.autoAddressProgram(file.address, uint8_t(file.bytes[0]), status_); res != kOk)
        return res;
    if (!chip_.checkSockets(0, status_.data(), QStringLiteral("Auto Addr Prog"), true))
        return kAlreadyReported;
    // Shows 1 byte written before the first chunk goes out.
    run_.display.setStepLine({kProgramPass.stepLine, 1, int(file.size())});
    if (const auto res = sendChunks(i, 1, kProgramPass); res != kOk)
        return res;
    if (const auto res = chip_.programDisable(status_); res != kOk)
        return res;
    if (!chip_.checkSockets(0, status_.data(), QStringLiteral("Program Disable"), true))
        return kAlreadyReported;
    lastStep_ = QStringLiteral("Program Complete");
    run_.log.print("END(☆). <Programming> Process\r\n\r\n");
    return kOk;
}

ExchangeResult DownloadRun::sendChunks(int i, uint32_t sent, const ChunkPass &pass)
{
    const DownloadFile &file = files_[size_t(i)].file;
    const uint32_t size = file.size();
    const uint8_t *data = reinterpret_cast<const uint8_t *>(file.bytes.constData());
    // before is the weight of the phases already done for this file: erase for programming, erase
    // plus program for verifying.
    const uint64_t before = pass.phase == Phase::Verify ? weights_.erase + weights_.program : weights_.erase;
    const uint64_t weight = pass.phase == Phase::Verify ? weights_.verify : weights_.program;
    // Bar value after `done` bytes. For example, with size 1000, done 500, program weight 40,
    // erase weight 30, i = 0 and one file: 40*500/1000 + 0 + 30 = 50.
    auto total = [&](uint32_t done) { return int((weight * done / size + 100ull * i + before) / files_.size()); };
    auto judgeChunk = [&](const uint8_t *chunk, int count, bool final) {
        return pass.phase == Phase::Verify
                   ? chip_.checkVerifiedChunk(status_.data(), chunk, count, pass.stepName, final)
                   : chip_.checkSockets(0, status_.data(), pass.stepName, final);
    };
    while (sent < size) {
        // e.g. a 130-byte file programmed from byte 1 goes out as 62, 62 and 5 bytes.
        const int count = int(std::min<uint32_t>(kChunk, size - sent));
        const bool last = sent + uint32_t(count) == size;
        run_.workingRange = RunRecord::Range{file.address + sent, file.address + sent + uint32_t(count) - 1};
        if (const auto res = (chip_.*pass.send)(data + sent, count, status_); res != kOk)
            return res;
        if (!judgeChunk(data + sent, count, last))
            return kAlreadyReported;
        sent += uint32_t(count);
        // The cell and the bar follow a short last chunk whatever the threshold.
        const int cell = int(100ull * sent / size);
        // A short chunk is always the file's last, so the cell jumps to 100 and the bar to the
        // file's full share.
        if (count < kChunk)
            showFileProgress(i, 100, total(size));
        else if (threshold_.reached(cell))
            showFileProgress(i, cell, total(sent));
        run_.display.setStepLine({pass.stepLine, int(sent), int(size)});
    }
    return kOk;
}

ExchangeResult DownloadRun::verifyFile(int i)
{
    const DownloadFile &file = files_[size_t(i)].file;
    run_.step = kVerifyPass.stepName;
    run_.display.setPhase(WorkPhase::Verify);
    run_.display.setFileProgress(i, 0);
    threshold_.restart();
    run_.log.print("\r\nSTART(☆). <Program Verify> Process\r\n");
    // Verification is given the whole range of the file, from its address for its full size.
    if (const auto res = chip_.verifySetAddress(file.address, file.size(), status_); res != kOk)
        return res;
    if (!chip_.checkSockets(0, status_.data(), QStringLiteral("Verify Set Addr"), true))
        return kAlreadyReported;
    // Unlike programming, verification sends the file from byte 0.
    if (const auto res = sendChunks(i, 0, kVerifyPass); res != kOk)
        return res;
    SocketChecksums sums{};
    // The checksums cover the whole file, so the working range is all of it.
    run_.workingRange = RunRecord::Range{file.address, uint32_t(file.end() - 1)};
    if (const auto res = chip_.verifyEnd(sums); res != kOk)
        return res;
    for (int s = 0; s < run_.socketCount; ++s)
        run_.record.sockets[s].checksum = sums[size_t(s)];
    if (run_.display.checksumWanted()) {
        SocketStatus mismatch{};
        std::array<QString, kSocketSlots> texts;
        for (int s = 0; s < run_.socketCount; ++s) {
            // 0xFF marks a socket whose checksum differs from the file's. Slots beyond the sockets
            // in use stay 0.
            mismatch[size_t(s)] = sums[size_t(s)] == file.checksum ? 0 : 0xFF;
            texts[size_t(s)] = QString::asprintf("(%08X)", sums[size_t(s)]);
        }
        if (!chip_.checkSocketChecksums(mismatch, texts, QStringLiteral("CheckSum"), true))
            return kAlreadyReported;
    }
    lastStep_ = QStringLiteral("Verify Complete");
    run_.log.print("\r\nEND(☆). <Program Verify> Process\r\n");
    return kOk;
}

ExchangeResult DownloadRun::closing()
{
    const qint64 elapsed = run_.clock() - startTime_;
    run_.log.print("\r\n\r\n => Files Download Finish!\r\n");
    QString summary;
    // A run shorter than one clock unit is reported as under a second, with the whole size as the
    // rate to avoid dividing by zero.
    if (elapsed <= 0) {
        run_.log.print("\r\nTotal Transfer Time < 1 sec\r\n");
        run_.log.print("\r\nTransfer Rate  =  %d byte/sec\r\n", int(totalSize_));
        summary = QString::asprintf("Files Transfer Time < 1 sec (%d byte/sec)\r\n", int(totalSize_));
    } else {
        // e.g. 65536 bytes over 4 seconds gives 16384 byte/sec.
        const int rate = int(totalSize_ / uint64_t(elapsed));
        run_.log.print("\r\nTotal Transfer Time = %d sec\r\n", int(elapsed));
        run_.log.print("\r\nTransfer Rate  =  %d byte/sec\r\n", rate);
        summary = QString::asprintf("Files Transfer Time = %d sec ", int(elapsed))
                  + QString::asprintf("(%d byte/sec)\r\n", rate);
    }
    run_.step = lastStep_;
    // COMM End ends the exchange with every socket, and its statuses are judged as the final step.
    if (const auto r = chip_.commEnd(status_); r != kOk)
        return r;
    run_.closingCheckDone = true;
    if (!chip_.checkSockets(0, status_.data(), lastStep_, true))
        return kAlreadyReported;
    run_.message(QStringLiteral("Finish!!\r\n") + summary);
    return ExchangeResult::Finished;
}
} // namespace

void downloadWorker(RunContext &run, DownloadJob &job, const CurrentDevice &device)
{
    // beginRun comes first, before the record gets the device image.
    run.beginRun();
    run.record.image = recordedDevice(device);
    DownloadRun download(run, job, device);
    // A fresh ChipCommands on the same run context ends the run with whatever code the steps
    // returned.
    ChipCommands(run).endRun(download.steps());
}
