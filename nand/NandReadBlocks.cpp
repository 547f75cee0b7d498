/*
 * Reads a run of NAND blocks into memory for the block read view. nandReadBlocks checks the
 * fields, allocates the whole result and a one-block staging buffer in NandState, and only then
 * opens the box. readSequence selects each block and gathers its chunks into the staging buffer.
 * It checks that their total equals blockSize and copies the block into place. endBlockRead shows
 * the data and frees both buffers.
 */
#include "nand/NandEndings.h"
#include "nand/NandOperations.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
// Slack after one block in the staging buffer, so a chunk that runs past blockSize still lands
// inside it.
constexpr int kSpareBytes = 1024;

// Checks the fields; false after telling the operator why.
bool readRequestValid(NandJob &job, int first, int count)
{
    const NandState &state = job.state;
    if (count == 0) {
        job.view.message(QStringLiteral("Read Block Count has to be over 0!"));
        return false;
    }
    if (first >= state.totalBlocks) {
        job.view.message(QStringLiteral("Read Start Block Number is over!"));
        return false;
    }
    // Compared in int64_t so first plus count cannot overflow. With first 100, count 50 and
    // totalBlocks 120, 50 > 20 refuses the read.
    if (int64_t(count) > int64_t(state.totalBlocks) - first) {
        job.view.message(QStringLiteral("Read Block Count is over!"));
        return false;
    }
    return true;
}

// Makes the read buffers; false after telling the operator when memory can't be had.
bool makeReadBuffers(NandJob &job, int count)
{
    NandState &state = job.state;
    // A negative blockSize is taken as 0, so the sizes cannot go negative. Before information is
    // read, blockSize is 0 and the data buffer is empty.
    const int64_t blockSize = std::max<int32_t>(state.blockSize, 0);
    const int64_t size = int64_t(count) * blockSize;
    // nothrow new turns a failed allocation into a null pointer, so a huge request shows a message
    // instead of throwing on the worker.
    std::shared_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[size_t(size)]);
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[size_t(blockSize + kSpareBytes)]);
    if (!data || !block) {
        job.view.message(QString::asprintf("Not enough memory to read %d blocks of %lld bytes!", count,
                                           static_cast<long long>(blockSize)));
        return false;
    }
    // The buffers go into NandState only when both exist, so a failure leaves the state as it was.
    state.nandReadData = std::move(data);
    state.nandReadSize = size;
    state.blockBuffer = std::move(block);
    return true;
}

ExchangeResult readSequence(NandJob &job, NandCommands &nand, int first, int count)
{
    NandState &state = job.state;
    const int32_t blockSize = state.blockSize;
    // Chunks per block, rounded up: a block of two and a half payloads needs 3 reads.
    const int chunks = int((int64_t(blockSize) + CommandPacket::kMaxPayload - 1) / CommandPacket::kMaxPayload);
    const int64_t bufferSize = int64_t(blockSize) + kSpareBytes;
    ExchangeResult r = nand.ndflProgramStart();
    if (r != ExchangeResult::Ok)
        return r;
    job.view.setPhase(WorkPhase::Read);
    job.view.resetProgress();
    job.view.setStatus(QStringLiteral("NAND Flash Blocks Reading~"));
    NandChunk chunk;
    for (int k = 0; k < count; ++k) {
        if ((r = nand.selectReadBlock(first + k)) != ExchangeResult::Ok)
            return r;
        int64_t got = 0;
        for (int i = 0; i < chunks; ++i) {
            if ((r = nand.readBlockData(chunk)) != ExchangeResult::Ok)
                return r;
            // Chunks are laid end to end; the spare bytes keep any chunk inside the buffer.
            const int64_t n = std::min<int64_t>(chunk.length, bufferSize - got);
            std::memcpy(state.blockBuffer.get() + got, chunk.bytes, size_t(n));
            // got counts each chunk's full length even where the copy was cut short, so a block
            // that overruns fails the size check below instead of passing.
            got += chunk.length;
        }
        if (got != blockSize) {
            const QString text =
                QString::asprintf("Block Number <%d>: Read Block Size Error, Block Size(%d) \xE2\x89\xA0 Read Size(%d)",
                                  first + k, blockSize, int(got));
            job.exchange.log().print("%s\r\n", text.toUtf8().constData());
            job.view.message(text);
            return ExchangeResult::CommFailed;
        }
        // Block k lands at k * blockSize: with blockSize 2048, block k = 2 starts at byte 4096 of
        // the result.
        std::memcpy(state.nandReadData.get() + int64_t(k) * blockSize, state.blockBuffer.get(), size_t(blockSize));
        job.view.setProgress(nandPercent(int64_t(k) + 1, count));
        job.view.setStatus(QStringLiteral("Block Reading Count <%1>").arg(k));
    }
    if ((r = nand.ndflProgramEnd()) != ExchangeResult::Ok)
        return r;
    return ExchangeResult::Finished;
}
} // namespace

void nandReadBlocks(NandJob &job)
{
    const int first = job.inputs.readFirst;
    const int count = job.inputs.readCount;
    // Checks come first, then buffers, then the box, so only an open failure records the box as
    // touched.
    if (!readRequestValid(job, first, count) || !makeReadBuffers(job, count) || !openNandBox(job)) {
        endBlockRead(job, kNandRefused);
        return;
    }
    NandCommands nand(job.exchange, job.stop);
    endBlockRead(job, readSequence(job, nand, first, count));
}
