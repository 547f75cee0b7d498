#include "nand/BadBlockText.h"
#include "nand/NandEndings.h"
#include "nand/NandOperations.h"

#include <algorithm>
#include <optional>

namespace {
struct BlockRange {
    int64_t first = 0;
    int64_t last = 0;
};

QString overlapMessage(int file, int earlier)
{
    return QStringLiteral("Start Block Number of File%1 is wrong!\r\n(overlap with File%2)").arg(file).arg(earlier);
}

// The first earlier file of this run whose blocks `range` would touch, if any.
std::optional<int> overlappedFile(const std::array<std::optional<BlockRange>, 3> &written, BlockRange range)
{
    for (int j = 0; j < 3; ++j) {
        if (written[j] && range.first <= written[j]->last && range.last >= written[j]->first)
            return j;
    }
    return std::nullopt;
}

// Writes the file from `block` on; `block` follows the block being written, so a failure names it.
ExchangeResult writeContent(NandJob &job, NandCommands &nand, const NandFileSlot &slot, int64_t &block)
{
    const uint8_t *data = reinterpret_cast<const uint8_t *>(slot.content.constData());
    const int64_t total = std::min<int64_t>(slot.size, slot.content.size());
    int64_t offset = 0;
    for (;;) {
        ExchangeResult r = nand.selectWriteBlock(int32_t(block));
        if (r != ExchangeResult::Ok)
            return r;
        int64_t room = job.state.blockSize;
        for (;;) {
            const int n = int(std::min<int64_t>({total - offset, room, CommandPacket::kMaxPayload}));
            if ((r = nand.writeBlockData(data + offset, n)) != ExchangeResult::Ok)
                return r;
            offset += n;
            room -= n;
            job.view.setProgress(nandPercent(offset, total));
            if (offset == total) {
                // A file ending on a full chunk is closed by an empty one.
                if (n == CommandPacket::kMaxPayload)
                    return nand.writeBlockData(nullptr, 0);
                return ExchangeResult::Ok;
            }
            if (room == 0)
                break;
        }
        ++block;
    }
}

// The file's data are not moved past a bad block: the target reads them where it expects them,
// so the operator chooses another start block.
ExchangeResult stopAtBadBlock(NandJob &job, int file, int64_t block, const QString &summary)
{
    logBadBlock(job.exchange.log(), int32_t(block));
    job.view.setStatus(QStringLiteral("File%1 Download stopped at Bad Block <%2>").arg(file).arg(block));
    job.view.message(summary
                     + QStringLiteral("File%1 Download stopped: Block Number <%2> is Bad Block!\r\n"
                                      "Choose another Down Start Block for File%1.")
                           .arg(file)
                           .arg(block));
    return ExchangeResult::BadBlock;
}

ExchangeResult downloadSequence(NandJob &job, NandCommands &nand, QString &summary)
{
    NandState &state = job.state;
    const NandInputs &in = job.inputs;
    ExchangeResult r = nand.ndflProgramStart();
    if (r != ExchangeResult::Ok)
        return r;
    std::array<std::optional<BlockRange>, 3> written;
    for (int k = 0; k < 3; ++k) {
        if (!in.fileChecked[k])
            continue;
        const NandFileSlot &slot = state.fileSlots[k];
        const int64_t start = in.fileStartBlock[k];
        if (const auto j = overlappedFile(written, {start, start})) {
            job.view.message(overlapMessage(k + 1, *j + 1));
            return ExchangeResult::CommFailed;
        }
        const int64_t blocks = (int64_t(slot.size) + state.blockSize - 1) / state.blockSize;
        const BlockRange range{start, start + std::max<int64_t>(blocks, 1) - 1};
        job.view.setPhase(WorkPhase::Erase);
        job.view.resetProgress();
        job.view.setStatus(QStringLiteral("NAND Flash Block Erasing~, for File%1").arg(k + 1));
        // The whole range, not only its ends: a file must never erase an earlier one.
        if (const auto j = overlappedFile(written, range)) {
            job.view.message(overlapMessage(k + 1, *j + 1));
            return ExchangeResult::CommFailed;
        }
        for (int64_t block = range.first; block <= range.last; ++block) {
            if ((r = nand.eraseBlock(int32_t(block))) == ExchangeResult::BadBlock)
                return stopAtBadBlock(job, k + 1, block, summary);
            if (r != ExchangeResult::Ok)
                return r;
        }
        job.view.setPhase(WorkPhase::Program);
        job.view.setStatus(QStringLiteral("File%1 Downloading~").arg(k + 1));
        int64_t block = start;
        if ((r = writeContent(job, nand, slot, block)) == ExchangeResult::BadBlock)
            return stopAtBadBlock(job, k + 1, block, summary);
        if (r != ExchangeResult::Ok)
            return r;
        written[k] = range;
        summary += QStringLiteral("File%1 Download\r\n").arg(k + 1);
    }
    if (in.fatChecked) {
        job.view.setStatus(QString::asprintf("FAT Start Block Number <0x%x> Writing", unsigned(in.fatStartBlock)));
        if ((r = nand.writeFatStartBlock(in.fatStartBlock)) != ExchangeResult::Ok)
            return r;
        summary += QStringLiteral("FAT Start Block Number Write\r\n");
    }
    summary += QStringLiteral("Complete!");
    if ((r = nand.ndflProgramEnd()) != ExchangeResult::Ok)
        return r;
    job.view.message(summary);
    return ExchangeResult::Finished;
}

// Files are laid out in blocks, whose size only a read of the information gives; the FAT
// start block alone needs no block size.
bool readyToDownload(NandJob &job)
{
    const std::array<bool, 3> &files = job.inputs.fileChecked;
    if (job.state.blockSize > 0 || std::none_of(files.begin(), files.end(), [](bool checked) { return checked; }))
        return true;
    job.view.message(QStringLiteral("NAND Flash Block Size is unknown!\r\nPress Refresh first."));
    return false;
}
} // namespace

void nandDownload(NandJob &job)
{
    if (!readyToDownload(job) || !openNandBox(job)) {
        endWriteOperation(job, kNandRefused);
        return;
    }
    NandCommands nand(job.exchange, job.stop);
    QString summary;
    endWriteOperation(job, downloadSequence(job, nand, summary));
}
