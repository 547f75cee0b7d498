/*
 * Answers the NAND-family opcodes from the scenario's geometry and the box's stored blocks.
 * Selecting a block, with 0xD0 for writing or 0xA3 for reading, sets a cursor that each data
 * request then moves forward. The bad-block list keeps its own cursor. 0xAE and 0xAF clear all the
 * cursors, and 0xAF also asks for a save. Only blocks that have been written are stored, and any
 * other block reads as 0xFF. Refusals return early, and every other reply then goes through the
 * fault plan's NAND shaping.
 */
#include "box-simulator/NandFamily.h"

#include <algorithm>

namespace {
constexpr uint8_t kDone = 0x00;
// 15 block numbers of 4 bytes each make 60 bytes, within the 62-byte payload.
constexpr int kBadBlocksPerChunk = 15;
// 4-byte block size plus 4-byte block count plus a 54-byte name fill the 62 bytes exactly.
constexpr int kMaxNameLength = 54;
} // namespace

void NandFamily::reset()
{
    badBlocksSent_ = 0;
    writeSelected_ = readSelected_ = false;
    writeBlock_ = writeOffset_ = readBlock_ = readOffset_ = 0;
}

uint8_t NandFamily::blockStatus(uint32_t block, const BoxContext &box) const
{
    const NandGeometry &nand = box.scenario.nand;
    // A block past the end fails. A listed bad block gets its own status, so the caller can tell
    // the two apart.
    if (block >= nand.totalBlocks)
        return kFailed;
    if (std::find(nand.badBlocks.begin(), nand.badBlocks.end(), block) != nand.badBlocks.end())
        return kBadBlock;
    return kDone;
}

void NandFamily::handle(const Request &request, Reply &reply, BoxContext &box)
{
    const uint8_t opcode = request.opcode();
    const int length = request.payloadLength();
    const bool noPayload = length == 0;
    const bool blockPayload = length == 4;
    switch (opcode) {
    case 0xAE:
    case 0xAF:
        if (!noPayload)
            return reply.refuse(opcode);
        // Clears the block selections and the bad-block cursor, so the next sequence starts from
        // nothing.
        reset();
        // The end of a sequence is when what it erased or wrote reaches the disk.
        box.saveDue = opcode == 0xAF;
        reply.status(opcode, kDone);
        break;
    case 0xA0:
        if (!noPayload)
            return reply.refuse(opcode);
        info(reply, box);
        break;
    case 0xA1:
        if (!noPayload)
            return reply.refuse(opcode);
        reply.begin(opcode);
        reply.add32(uint32_t(box.scenario.nand.badBlocks.size()));
        break;
    case 0xA2:
        if (!noPayload)
            return reply.refuse(opcode);
        badBlockChunk(reply, box);
        break;
    case 0xA5:
        if (!noPayload)
            return reply.refuse(opcode);
        reply.begin(opcode);
        reply.add32(box.state.fatStartBlock);
        break;
    case 0xD2:
        if (!blockPayload)
            return reply.refuse(opcode);
        // The FAT start block must lie inside the NAND.
        if (request.u32(0) >= box.scenario.nand.totalBlocks) {
            reply.status(opcode, kFailed);
            break;
        }
        box.state.fatStartBlock = request.u32(0);
        box.state.metaDirty = true;
        reply.status(opcode, kDone);
        break;
    case 0xC0: {
        if (!blockPayload)
            return reply.refuse(opcode);
        const uint8_t status = blockStatus(request.u32(0), box);
        // Erasing drops the stored block so it reads as 0xFF; the state is dirty only when a block
        // was actually stored.
        if (status == kDone && box.state.nandBlocks.erase(request.u32(0)) > 0)
            box.state.nandDirty = true;
        reply.status(opcode, status);
        break;
    }
    case 0xD0:
    case 0xA3: {
        if (!blockPayload)
            return reply.refuse(opcode);
        const uint8_t status = blockStatus(request.u32(0), box);
        // Only a good block inside the NAND is selected, but the block and the offset are recorded
        // even when selection fails.
        const bool selected = status == kDone;
        if (opcode == 0xD0) {
            writeSelected_ = selected;
            writeBlock_ = request.u32(0);
            writeOffset_ = 0;
        } else {
            readSelected_ = selected;
            readBlock_ = request.u32(0);
            readOffset_ = 0;
        }
        reply.status(opcode, status);
        break;
    }
    case 0xD1: writeData(request, reply, box); break;
    case 0xA4:
        if (!noPayload)
            return reply.refuse(opcode);
        readData(reply, box);
        break;
    default: return reply.refuse(opcode);
    }
    box.faults.shapeNandReply(reply);
}

void NandFamily::info(Reply &reply, const BoxContext &box) const
{
    const NandGeometry &nand = box.scenario.nand;
    reply.begin(0xA0);
    reply.add32(nand.blockSize);
    reply.add32(nand.totalBlocks);
    const int nameLength = std::min<int>(int(nand.deviceName.size()), kMaxNameLength);
    reply.addBytes(reinterpret_cast<const uint8_t *>(nand.deviceName.data()), nameLength);
    reply.add8(0); // dropped by the reply when the name fills the packet
}

void NandFamily::badBlockChunk(Reply &reply, const BoxContext &box)
{
    const std::vector<uint32_t> &bad = box.scenario.nand.badBlocks;
    // Sends whatever is left, at most 15 per reply: with 20 bad blocks the replies hold 15, then
    // 5, then none.
    const uint32_t count = std::min<uint32_t>(uint32_t(bad.size()) - badBlocksSent_, kBadBlocksPerChunk);
    reply.begin(0xA2);
    for (uint32_t i = 0; i < count; ++i)
        reply.add32(bad[badBlocksSent_ + i]);
    badBlocksSent_ += count;
}

void NandFamily::writeData(const Request &request, Reply &reply, BoxContext &box)
{
    const uint32_t count = uint32_t(request.payloadLength());
    const uint32_t blockSize = box.scenario.nand.blockSize;
    // Fails when no good block is selected or when the data would pass the block's end: with a
    // block size of 2048, offset 2040 and 16 bytes, the write fails.
    if (!writeSelected_ || writeOffset_ + count > blockSize)
        return reply.status(0xD1, kFailed);
    // An empty write succeeds and changes nothing.
    if (count > 0) {
        auto [entry, added] = box.state.nandBlocks.try_emplace(writeBlock_);
        std::vector<uint8_t> &block = entry->second;
        // A new block, or one stored at a different block size, starts fully erased before it is
        // programmed.
        if (added || block.size() != blockSize)
            block.assign(blockSize, 0xFF);
        // NAND programs by clearing bits, like any flash.
        for (uint32_t i = 0; i < count; ++i)
            block[writeOffset_ + i] &= request.payload()[i];
        writeOffset_ += count;
        box.state.nandDirty = true;
    }
    reply.status(0xD1, kDone);
}

void NandFamily::readData(Reply &reply, const BoxContext &box)
{
    const uint32_t blockSize = box.scenario.nand.blockSize;
    // Up to 62 bytes per reply from what is left in the block: a 2048-byte block takes 33 full
    // replies (2046 bytes), then one of 2, then empty ones. An unselected block gives empty
    // replies.
    const uint32_t count = readSelected_ ? std::min<uint32_t>(blockSize - readOffset_, Reply::kMaxPayload) : 0;
    reply.begin(0xA4);
    const auto stored = box.state.nandBlocks.find(readBlock_);
    // The stored copy is used only when it has the current block size; otherwise the block reads
    // as erased.
    if (stored != box.state.nandBlocks.end() && stored->second.size() == blockSize)
        reply.addBytes(stored->second.data() + readOffset_, int(count));
    else
        for (uint32_t i = 0; i < count; ++i)
            reply.add8(0xFF);
    readOffset_ += count;
}
