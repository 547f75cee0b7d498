#include "programming/DownloadEngine.h"

#include "programming/EraseAll.h"
#include "checksum/FileChecksum.h"
#include "programming/DownloadImage.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

FlashGeometry FlashGeometry::of(const CurrentDevice &device)
{
    FlashGeometry g;
    g.sectorBytes = device.sectorSizeKB * 1024u;
    g.flashBytes = device.flashSizeKB * 1024u;
    g.sectorCount = g.sectorBytes ? g.flashBytes / g.sectorBytes : 0;
    return g;
}

std::optional<QString> deviceRefusal(const CurrentDevice &device)
{
    const FlashGeometry geometry = FlashGeometry::of(device);
    if (geometry.sectorBytes == 0)
        return QStringLiteral("Sector Size of [%1] is 0!\r\n\r\nCheck the Device Information!").arg(device.name);
    if (geometry.sectorCount == 0)
        return QStringLiteral("Flash Size of [%1] (%2[KB]) is smaller than one sector (%3[KB])!\r\n\r\n"
                              "Check the Device Information!")
            .arg(device.name)
            .arg(device.flashSizeKB)
            .arg(device.sectorSizeKB);
    return std::nullopt;
}

namespace {
constexpr int kChunk = CommandPacket::kMaxPayload;
constexpr ExchangeResult kOk = ExchangeResult::Ok;

uint32_t sectorsFor(uint32_t size, uint32_t sectorBytes)
{
    return size / sectorBytes + (size % sectorBytes ? 1 : 0);
}

enum class Phase { Program, Verify };

// What tells programming and verifying a file apart: the same chunks, other commands and words.
struct ChunkPass {
    Phase phase;
    ExchangeResult (ChipCommands::*send)(const uint8_t *bytes, int count, SocketStatus &status);
    QString stepName;
    const char *word;     // in the log line of a failed file read
    const char *stepLine; // the step line's format
};

const ChunkPass kProgramPass{Phase::Program, &ChipCommands::programData, QStringLiteral("Auto Prog"), "Write",
                             "Write: %d/%d[byte]"};
const ChunkPass kVerifyPass{Phase::Verify, &ChipCommands::verifyData, QStringLiteral("Verify Data"), "Verify",
                            "Verify: %d/%d[byte]"};

// Hands a file out chunk by chunk from reads of many chunks at once: QIODevice's bookkeeping for
// a read of 62 bytes cost more than the exchange it feeds. A chunk the file can't fill whole
// fails, as a read of that chunk alone would.
class ChunkReader {
public:
    explicit ChunkReader(QIODevice &file) : file_(file) {}

    // The next `count` bytes, valid until the next call; null when the file can't give them.
    const uint8_t *next(int count)
    {
        if (end_ - at_ < count) {
            std::memmove(block_.data(), block_.data() + at_, size_t(end_ - at_));
            end_ -= at_;
            at_ = 0;
            const qint64 got = file_.read(reinterpret_cast<char *>(block_.data()) + end_, qint64(block_.size() - end_));
            end_ += int(std::max<qint64>(got, 0));
            if (end_ < count)
                return nullptr;
        }
        const uint8_t *bytes = block_.data() + at_;
        at_ += count;
        return bytes;
    }

private:
    QIODevice &file_;
    std::array<uint8_t, 256 * kChunk> block_;
    int at_ = 0;
    int end_ = 0;
};

class DownloadRun {
public:
    DownloadRun(RunContext &run, DownloadJob &job, const CurrentDevice &device)
        : run_(run), chip_(run), job_(job), device_(device), geometry_(FlashGeometry::of(device)),
          weights_(PhaseWeights::of(run.options))
    {
    }

    ExchangeResult steps();

private:
    ExchangeResult blankCheckOnly();
    ExchangeResult eraseAll();
    ExchangeResult checkFiles();
    ExchangeResult fileSteps(int i);
    ExchangeResult eraseFile(int i, uint32_t address, uint32_t size);
    ExchangeResult programFile(int i, uint32_t address, uint32_t size);
    ExchangeResult verifyFile(int i, uint32_t address, uint32_t size);
    // Sends the file on from byte `sent` in chunks of at most 62 bytes, judging each reply and
    // the last chunk as final, with the file's progress and the step line.
    ExchangeResult sendChunks(int i, uint32_t size, uint32_t sent, const ChunkPass &pass);
    ExchangeResult closing();

    // Opens file i; a HEX or S-record file is read into its image, which also gives its start
    // sector.
    ExchangeResult openFile(int i);
    ExchangeResult openRecordFile(int i);
    ExchangeResult cannotOpen(const QString &path);
    bool placedByFile(int i) const { return firmware::formatOfFile(job_.paths[i]) != firmware::Format::Bin; }
    // The checksum of file i as it is now, for the verify step and the list.
    ExchangeResult takeChecksum(int i);
    // Fills exactly `count` bytes; a short read is a failed read.
    bool readExactly(uint8_t *bytes, int count);
    ExchangeResult readFailed(const char *logLine);
    void showFileProgress(int row, int cell, int total);

    RunContext &run_;
    ChipCommands chip_;
    DownloadJob &job_;
    const CurrentDevice &device_;
    const FlashGeometry geometry_;
    const PhaseWeights weights_;
    SocketStatus status_{};
    ThresholdProgress threshold_;
    uint32_t totalSize_ = 0;
    qint64 startTime_ = 0;
    bool eraseAllDone_ = false;
    QString lastStep_;
};

ExchangeResult DownloadRun::steps()
{
    if (!chip_.openLinkForRun())
        return kAlreadyReported;
    run_.exchange.clearReceiveBuffer();
    if (const auto r = chip_.checkIdentity(device_.chipId, device_.interFlashManufId, device_.interFlashDevId);
        r != kOk)
        return r;

    const RunOptions &o = run_.options;
    if (!o.checkEraseAll && !o.checkErase && !o.checkProgram && !o.checkVerify)
        return blankCheckOnly();

    if (o.checkEraseAll)
        if (const auto r = eraseAll(); r != kOk)
            return r;
    if (const auto r = checkFiles(); r != kOk) {
        run_.refused = true;
        return r;
    }

    run_.log.print("\r\n\r\n\r\n");
    run_.log.print("---------------------------------------\r\n");
    run_.log.print("--------  Start File Download  --------\r\n");
    run_.log.print("---------------------------------------\r\n\r\n");
    run_.log.print("Current Device Chip ID = 0x%02X\r\n", device_.chipId);
    run_.log.print("Current Device Sector Size = %d[KB]\r\n", int(device_.sectorSizeKB));
    run_.log.print("Current Device Flash Size = %d[KB]\r\n", int(device_.flashSizeKB));
    run_.display.setTotalProgress(0);
    run_.display.setTotalTextVisible(true);
    if (!eraseAllDone_)
        startTime_ = run_.clock();

    for (int i = 0; i < job_.size(); ++i)
        if (const auto r = fileSteps(i); r != kOk)
            return r;
    return closing();
}

ExchangeResult DownloadRun::blankCheckOnly()
{
    run_.step = QStringLiteral("Blank Check");
    if (run_.options.checkBlank) {
        for (uint32_t s = 0; s < geometry_.sectorCount; ++s) {
            run_.workingRange = RunRecord::Range{s * geometry_.sectorBytes, (s + 1) * geometry_.sectorBytes - 1};
            if (const auto r = chip_.blankCheck(s * geometry_.sectorBytes, geometry_.sectorBytes, status_); r != kOk)
                return r;
            if (!chip_.checkSockets(0, status_.data(), QStringLiteral("Blank Check"), true))
                return kAlreadyReported;
        }
    }
    if (const auto r = chip_.commEnd(status_); r != kOk)
        return r;
    run_.closingCheckDone = true;
    if (!chip_.checkSockets(0, status_.data(), QStringLiteral("Blank Check Complete"), true))
        return kAlreadyReported;
    run_.message(QStringLiteral("Blank Check Complete!"));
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
    int minimum = 0;
    for (int j = 1; j <= job_.size(); ++j) {
        const QString &path = job_.paths[j - 1];
        // A record file's data sit at its own addresses: its start sector is known once it is read,
        // and a start past the flash is told as data running past its end.
        const bool placed = placedByFile(j - 1);
        if (placed)
            if (const auto r = openFile(j - 1); r != kOk)
                return r;
        const int start = job_.startSectors[size_t(j - 1)];
        if (!placed && (start < 0 || uint32_t(start) >= geometry_.sectorCount)) {
            run_.message(QStringLiteral("Start Sector Number를 기입하시오! (")
                         + QString::asprintf("0~%d", int(geometry_.sectorCount) - 1) + QStringLiteral(")"));
            run_.log.print("Start Sector Number is over!\r\n");
            return ExchangeResult::CommFailed;
        }
        if (start < minimum) {
            if (placed) {
                run_.message(QStringLiteral("Download Files overlap!\r\n") + path
                             + QString::asprintf("\r\n\r\nIts data start in sector %d, where the file before it "
                                                 "ends (sector %d).",
                                                 start, minimum - 1));
                run_.log.print("Download Files overlap! <- %s\r\n", path.toUtf8().constData());
                run_.log.print("  -> Start Sector = %d, previous file ends in sector %d\r\n", start, minimum - 1);
                return ExchangeResult::CommFailed;
            }
            run_.message(
                QStringLiteral("Start Sector Number를 기입하시오!")
                + QString::asprintf("\r\n(%d번째 Write File의 Start Sector Number는 %d 이상이어야 함!!!)", j, minimum));
            run_.log.print("Start Sector Number is over!\r\n");
            run_.log.print("\t%d번째 Write File의 Start Sector Number는 %d 이상이어야 함!!!\r\n\r\n", j, minimum);
            return ExchangeResult::CommFailed;
        }
        if (!placed)
            if (const auto r = openFile(j - 1); r != kOk)
                return r;
        const qint64 size = run_.file->size();
        run_.log.print(" ☞ File Size = %d\r\n", int(size));
        if (size > qint64(geometry_.flashBytes)) {
            run_.message(QStringLiteral("Download File Size is over!"));
            run_.log.print("Download File Size is over!\r\n");
            run_.log.print("  -> File Size = %d, Internal Flash Size = %d\r\n", int(size), int(geometry_.flashBytes));
            return ExchangeResult::CommFailed;
        }
        // Every file sends at least its first byte, so an empty one can't be programmed.
        if (size == 0) {
            run_.message(QStringLiteral("Download File is empty!\r\n") + path);
            run_.log.print("Download File is empty! <- %s\r\n", path.toUtf8().constData());
            return ExchangeResult::CommFailed;
        }
        // A file running past the last sector would have its last sectors erased and then fail
        // in every chip; it is refused before any chip is touched.
        const uint64_t end = uint64_t(start) * geometry_.sectorBytes + uint64_t(size);
        if (end > geometry_.flashBytes) {
            run_.message(QStringLiteral("Download File runs past the end of the flash!\r\n") + path
                         + QString::asprintf("\r\n\r\nStart Sector %d + %d byte ends at 0x%llX, "
                                             "Internal Flash Size = %d[KB]",
                                             start, int(size), static_cast<unsigned long long>(end),
                                             int(device_.flashSizeKB)));
            run_.log.print("Download File runs past the end of the flash! <- %s\r\n", path.toUtf8().constData());
            run_.log.print("  -> Start Sector = %d, File Size = %d, Internal Flash Size = %d\r\n", start, int(size),
                           int(geometry_.flashBytes));
            return ExchangeResult::CommFailed;
        }
        if (const auto r = takeChecksum(j - 1); r != kOk)
            return r;
        run_.file.reset();
        run_.record.files.append({path, size, start, job_.checksums[size_t(j - 1)]});
        totalSize_ += uint32_t(size);
        run_.record.bytes = totalSize_;
        minimum = start + int(sectorsFor(uint32_t(size), geometry_.sectorBytes));
    }
    return kOk;
}

ExchangeResult DownloadRun::takeChecksum(int i)
{
    // A record file is checked against the image it programs, not its text.
    const auto *image = qobject_cast<const QBuffer *>(run_.file.get());
    const auto value =
        image ? std::optional(checksum::update(checksum::kInitial, image->data().constData(), size_t(image->size())))
              : checksum::ofFile(job_.paths[i]);
    if (!value)
        return readFailed(nullptr);
    job_.checksums[size_t(i)] = *value;
    run_.display.setFileChecksum(i, *value);
    return kOk;
}

ExchangeResult DownloadRun::openFile(int i)
{
    const QString &path = job_.paths[i];
    if (placedByFile(i))
        return openRecordFile(i);
    run_.file = std::make_unique<QFile>(path);
    // A pipe or device could block the run for good; only regular files are read.
    if (QFileInfo(path).isFile() && run_.file->open(QIODevice::ReadOnly))
        return kOk;
    return cannotOpen(path);
}

ExchangeResult DownloadRun::openRecordFile(int i)
{
    const QString &path = job_.paths[i];
    firmware::Loaded loaded = loadSectorAligned(path, geometry_.sectorBytes);
    switch (loaded.result) {
    case firmware::Loaded::Result::Loaded: break;
    case firmware::Loaded::Result::Refused:
        run_.message(QStringLiteral("Download File is refused!\r\n\r\n") + loaded.refusal);
        run_.log.print("Download File is refused! <- %s\r\n", loaded.refusal.toUtf8().constData());
        return ExchangeResult::CommFailed;
    case firmware::Loaded::Result::Unreadable: return cannotOpen(path);
    }
    job_.startSectors[size_t(i)] = startSectorOf(*loaded.image, geometry_.sectorBytes);
    auto image = std::make_unique<QBuffer>();
    image->setData(loaded.image->bytes);
    image->open(QIODevice::ReadOnly);
    run_.file = std::move(image);
    return kOk;
}

ExchangeResult DownloadRun::cannotOpen(const QString &path)
{
    run_.file.reset();
    run_.message(QStringLiteral("Cannot Open File!"));
    run_.log.print("Cannot Open File! <- %s\r\n", path.toUtf8().constData());
    return ExchangeResult::CommFailed;
}

bool DownloadRun::readExactly(uint8_t *bytes, int count)
{
    return run_.file->read(reinterpret_cast<char *>(bytes), count) == count;
}

ExchangeResult DownloadRun::readFailed(const char *logLine)
{
    run_.message(QStringLiteral("Failed to read selected file!"));
    if (logLine)
        run_.log.print("%s", logLine);
    return ExchangeResult::CommFailed;
}

void DownloadRun::showFileProgress(int row, int cell, int total)
{
    run_.display.setFileProgress(row, cell);
    run_.display.setTotalProgress(total);
}

ExchangeResult DownloadRun::fileSteps(int i)
{
    const QString &path = job_.paths[i];
    run_.log.print("\r\n\r\n\r\n <<<<<<<< %dth File Write >>>>>>>> \r\n", i + 1);
    const int checkedSector = job_.startSectors[size_t(i)];
    if (const auto r = openFile(i); r != kOk)
        return r;
    // A record file rewritten since the checks could have moved its data over another file's.
    if (job_.startSectors[size_t(i)] != checkedSector)
        return readFailed(nullptr);
    run_.log.print("\r\n ☞ <%s> File Open!\r\n", path.toUtf8().constData());
    const qint64 size = run_.file->size();
    run_.log.print(" ☞ File Size = %d\r\n", int(size));
    if (size > qint64(geometry_.flashBytes)) {
        run_.message(QStringLiteral("Download File Size is over!"));
        run_.log.print("Download File Size is over!\r\n");
        run_.log.print("  -> File Size = %d, Internal Flash Size = %d\r\n", int(size), int(geometry_.flashBytes));
        return ExchangeResult::CommFailed;
    }
    // The file may have been emptied since the checks.
    if (size == 0)
        return readFailed(nullptr);
    const uint32_t address = uint32_t(job_.startSectors[size_t(i)]) * geometry_.sectorBytes;
    if (run_.options.checkErase)
        if (const auto r = eraseFile(i, address, uint32_t(size)); r != kOk)
            return r;
    if (run_.options.checkProgram)
        if (const auto r = programFile(i, address, uint32_t(size)); r != kOk)
            return r;
    if (run_.options.checkVerify)
        if (const auto r = verifyFile(i, address, uint32_t(size)); r != kOk)
            return r;
    run_.file.reset();
    return kOk;
}

ExchangeResult DownloadRun::eraseFile(int i, uint32_t address, uint32_t size)
{
    const int files = job_.size();
    const uint32_t n = sectorsFor(size, geometry_.sectorBytes);
    run_.log.print("☞ Total Erase Sector Count = %d\r\n", int(n));
    run_.step = QStringLiteral("Sector Erase");
    run_.display.setFileProgress(i, 0);
    threshold_.restart();
    uint32_t s = uint32_t(job_.startSectors[size_t(i)]);
    for (uint32_t k = 1; k <= n; ++k, ++s, address += geometry_.sectorBytes) {
        run_.workingRange = RunRecord::Range{address, address + geometry_.sectorBytes - 1};
        if (const auto r = chip_.eraseSector(address, status_); r != kOk)
            return r;
        if (!chip_.checkSockets(0, status_.data(), QStringLiteral("Sector Erase"), k == n))
            return kAlreadyReported;
        run_.log.print("\t\tSector[%02d] erased!\r\n", int(s));
        if (run_.options.checkBlank) {
            if (const auto r = chip_.blankCheck(address, geometry_.sectorBytes, status_); r != kOk)
                return r;
            if (!chip_.checkSockets(0, status_.data(), QStringLiteral("Blank Check"), true))
                return kAlreadyReported;
        }
        const int cell = int(100ull * k / n);
        if (threshold_.reached(cell))
            showFileProgress(i, cell, int((weights_.erase * k / n + 100ull * i) / files));
        run_.display.setStepLine({"Sector[%02d] Erased", int(s)});
    }
    lastStep_ = QStringLiteral("Sector Erase Complete");
    return kOk;
}

ExchangeResult DownloadRun::programFile(int i, uint32_t address, uint32_t size)
{
    run_.step = kProgramPass.stepName;
    run_.display.setFileProgress(i, 0);
    threshold_.restart();
    run_.log.print("\r\nSTART(☆). <Programming> Process\r\n");
    if (const auto res = chip_.programEnable(status_); res != kOk)
        return res;
    if (!chip_.checkSockets(0, status_.data(), QStringLiteral("Program Enable"), true))
        return kAlreadyReported;
    uint8_t first = 0;
    if (!readExactly(&first, 1))
        return readFailed(nullptr);
    run_.workingRange = RunRecord::Range{address, address};
    if (const auto res = chip_.autoAddressProgram(address, first, status_); res != kOk)
        return res;
    if (!chip_.checkSockets(0, status_.data(), QStringLiteral("Auto Addr Prog"), true))
        return kAlreadyReported;
    run_.display.setStepLine({kProgramPass.stepLine, 1, int(size)});
    if (const auto res = sendChunks(i, size, 1, kProgramPass); res != kOk)
        return res;
    if (const auto res = chip_.programDisable(status_); res != kOk)
        return res;
    if (!chip_.checkSockets(0, status_.data(), QStringLiteral("Program Disable"), true))
        return kAlreadyReported;
    lastStep_ = QStringLiteral("Program Complete");
    run_.log.print("END(☆). <Programming> Process\r\n\r\n");
    return kOk;
}

ExchangeResult DownloadRun::sendChunks(int i, uint32_t size, uint32_t sent, const ChunkPass &pass)
{
    const uint64_t before = pass.phase == Phase::Verify ? weights_.erase + weights_.program : weights_.erase;
    const uint64_t weight = pass.phase == Phase::Verify ? weights_.verify : weights_.program;
    auto total = [&](uint32_t done) { return int((weight * done / size + 100ull * i + before) / job_.size()); };
    const uint32_t q = (size - sent) / kChunk;
    const uint32_t r = (size - sent) % kChunk;
    const uint32_t address = uint32_t(job_.startSectors[size_t(i)]) * geometry_.sectorBytes;
    auto judgeChunk = [&](const uint8_t *chunk, int count, bool final) {
        return pass.phase == Phase::Verify
                   ? chip_.checkVerifiedChunk(status_.data(), chunk, count, pass.stepName, final)
                   : chip_.checkSockets(0, status_.data(), pass.stepName, final);
    };
    ChunkReader file(*run_.file);
    for (uint32_t c = 0; c < q; ++c) {
        run_.workingRange = RunRecord::Range{address + sent, address + sent + kChunk - 1};
        const uint8_t *bytes = file.next(kChunk);
        if (!bytes)
            return readFailed(
                QString::asprintf("Failed to read selected file! %s -> loopcnt = %d/%d\r\n", pass.word, int(c), int(q))
                    .toUtf8()
                    .constData());
        if (const auto res = (chip_.*pass.send)(bytes, kChunk, status_); res != kOk)
            return res;
        if (!judgeChunk(bytes, kChunk, r == 0 && c == q - 1))
            return kAlreadyReported;
        sent += kChunk;
        const int cell = int(100ull * sent / size);
        if (threshold_.reached(cell))
            showFileProgress(i, cell, total(sent));
        run_.display.setStepLine({pass.stepLine, int(sent), int(size)});
    }
    if (r > 0) {
        run_.workingRange = RunRecord::Range{address + sent, address + sent + r - 1};
        const uint8_t *bytes = file.next(int(r));
        if (!bytes)
            return readFailed(
                QString::asprintf("Failed to read selected file! <- %s last\r\n", pass.word).toUtf8().constData());
        if (const auto res = (chip_.*pass.send)(bytes, int(r), status_); res != kOk)
            return res;
        if (!judgeChunk(bytes, int(r), true))
            return kAlreadyReported;
        showFileProgress(i, 100, total(size));
        run_.display.setStepLine({pass.stepLine, int(size), int(size)});
    }
    return kOk;
}

ExchangeResult DownloadRun::verifyFile(int i, uint32_t address, uint32_t size)
{
    const uint32_t expected = job_.checksums[size_t(i)];
    run_.step = kVerifyPass.stepName;
    run_.display.setFileProgress(i, 0);
    threshold_.restart();
    run_.log.print("\r\nSTART(☆). <Program Verify> Process\r\n");
    if (const auto res = chip_.verifySetAddress(address, size, status_); res != kOk)
        return res;
    if (!chip_.checkSockets(0, status_.data(), QStringLiteral("Verify Set Addr"), true))
        return kAlreadyReported;
    run_.file->seek(0);
    if (const auto res = sendChunks(i, size, 0, kVerifyPass); res != kOk)
        return res;
    SocketChecksums sums{};
    run_.workingRange = RunRecord::Range{address, address + size - 1};
    if (const auto res = chip_.verifyEnd(sums); res != kOk)
        return res;
    for (int s = 0; s < run_.socketCount; ++s)
        run_.record.sockets[s].checksum = sums[size_t(s)];
    if (run_.display.checksumWanted()) {
        SocketStatus mismatch{};
        std::array<QString, kSocketSlots> texts;
        for (int s = 0; s < run_.socketCount; ++s) {
            mismatch[size_t(s)] = sums[size_t(s)] == expected ? 0 : 0xFF;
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
    if (elapsed <= 0) {
        run_.log.print("\r\nTotal Transfer Time < 1 sec\r\n");
        run_.log.print("\r\nTransfer Rate  =  %d byte/sec\r\n", int(totalSize_));
        summary = QString::asprintf("Files Transfer Time < 1 sec (%d byte/sec)\r\n", int(totalSize_));
    } else {
        const int rate = int(totalSize_ / uint64_t(elapsed));
        run_.log.print("\r\nTotal Transfer Time = %d sec\r\n", int(elapsed));
        run_.log.print("\r\nTransfer Rate  =  %d byte/sec\r\n", rate);
        summary = QString::asprintf("Files Transfer Time = %d sec ", int(elapsed))
                  + QString::asprintf("(%d byte/sec)\r\n", rate);
    }
    run_.step = lastStep_;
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
    run.beginRun();
    run.record.image = recordedDevice(device);
    DownloadRun download(run, job, device);
    ChipCommands(run).endRun(download.steps());
}
