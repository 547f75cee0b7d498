/*
 * A scripted model of a box behind the C entry points OpenDevice, Write, Read and Close, kept in
 * one process-wide Box that reset() returns to its defaults. Each Write records the request and,
 * if it succeeds, prepares one reply: the next scripted reply if there is one, else answer() built
 * from the model state. The following Read hands that reply over once. answer() keeps erased and
 * written blocks in a map and reads every other block as a pattern.
 */
#include "tests/nand/FakeBox.h"

#include "link/QuellinkApi.h"

#include <algorithm>
#include <cstring>

namespace fakebox {

Box &box()
{
    static Box instance;
    return instance;
}

void reset()
{
    // Assigning a default Box clears requests, scripts, failure indexes, stored blocks and model
    // positions all at once.
    box() = Box{};
}

bool Box::isBad(uint32_t block) const
{
    return std::find(badBlocks.begin(), badBlocks.end(), block) != badBlocks.end();
}

Bytes Box::blockContent(uint32_t block) const
{
    auto it = blocks.find(block);
    if (it != blocks.end())
        return it->second;
    // Untouched blocks read as a pattern that differs per block: byte i of block b is (b * 7 + i)
    // mod 256, so byte 3 of block 2 is 17.
    Bytes pattern(blockSize);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = uint8_t(block * 7 + i);
    return pattern;
}

std::vector<uint8_t> Box::opcodes() const
{
    std::vector<uint8_t> out;
    // An empty request counts as opcode 0.
    for (const Bytes &r : requests)
        out.push_back(r.empty() ? 0 : r[0]);
    return out;
}

namespace {
void put32(Bytes &b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

uint32_t u32(const Bytes &r)
{
    // Little-endian value in bytes 2 to 5, after the opcode and the length byte: {0xC0, 4, 0x2C,
    // 0x01, 0, 0} gives 300. A request shorter than 6 bytes gives 0.
    return r.size() >= 6 ? uint32_t(r[2]) | uint32_t(r[3]) << 8 | uint32_t(r[4]) << 16 | uint32_t(r[5]) << 24 : 0;
}

Bytes status(uint8_t opcode, uint8_t value)
{
    return {opcode, 1, value};
}

Bytes answer(Box &b, const Bytes &req)
{
    const uint8_t op = req[0];
    switch (op) {
    case 0xAE:
        // Resets the bad-block listing, so the next 0xA2 starts from the first bad block again.
        b.badChunkNext = 0;
        return status(op, 0);
    case 0xAF: return status(op, 0);
    case 0xA0: {
        Bytes r{op, 0};
        put32(r, b.blockSize);
        put32(r, b.totalBlocks);
        // Cutting the name to 54 bytes keeps the reply at 2 + 4 + 4 + 54 = 64 bytes at most; the
        // length byte is set afterwards to everything past the first two bytes.
        const std::string name = b.name.substr(0, 54);
        r.insert(r.end(), name.begin(), name.end());
        r[1] = uint8_t(r.size() - 2);
        return r;
    }
    case 0xA1: {
        Bytes r{op, 4};
        put32(r, b.badBlockCount.value_or(uint32_t(b.badBlocks.size())));
        return r;
    }
    case 0xA2: {
        Bytes r{op, 0};
        // Up to 15 block numbers per reply, 62 bytes at most, continuing from badChunkNext: 20 bad
        // blocks give 15, then 5, then empty replies.
        const size_t n = std::min<size_t>(15, b.badBlocks.size() - std::min(b.badChunkNext, b.badBlocks.size()));
        for (size_t i = 0; i < n; ++i)
            put32(r, b.badBlocks[b.badChunkNext + i]);
        b.badChunkNext += n;
        r[1] = uint8_t(r.size() - 2);
        return r;
    }
    case 0xA5: {
        Bytes r{op, 4};
        put32(r, b.fatStartBlock);
        return r;
    }
    case 0xC0: {
        const uint32_t block = u32(req);
        if (b.isBad(block))
            return status(op, 0xFE);
        // An erased block reads back as all 0xFF; a bad block answers 0xFE and is left unchanged.
        b.blocks[block] = Bytes(b.blockSize, 0xFF);
        b.erased.push_back(block);
        return status(op, 0);
    }
    case 0xD0:
        b.writeBlock = u32(req);
        b.writeOffset = 0;
        return status(op, b.isBad(b.writeBlock) ? 0xFE : 0);
    case 0xD1: {
        Bytes &content = b.blocks[b.writeBlock];
        // A block never written is filled with 0xFF first, so a partial write leaves the rest
        // erased; bytes past the block's end are dropped.
        if (content.size() < b.blockSize)
            content.resize(b.blockSize, 0xFF);
        for (size_t i = 2; i < req.size() && b.writeOffset < content.size(); ++i)
            content[b.writeOffset++] = req[i];
        return status(op, 0);
    }
    case 0xD2:
        b.fatStartBlock = u32(req);
        return status(op, 0);
    case 0xA3:
        b.readBlock = u32(req);
        b.readOffset = 0;
        return status(op, b.isBad(b.readBlock) ? 0xFE : 0);
    case 0xA4: {
        const Bytes content = b.blockContent(b.readBlock);
        // Up to 62 bytes per reply, starting from readOffset: a 16384-byte block takes 264 full
        // replies and a last one of 16.
        const size_t n = std::min<size_t>(62, content.size() - std::min(b.readOffset, content.size()));
        Bytes r{op, uint8_t(n)};
        r.insert(r.end(), content.begin() + long(b.readOffset), content.begin() + long(b.readOffset + n));
        b.readOffset += n;
        return r;
    }
    default: return status(op, 0xFF);
    }
}
} // namespace
} // namespace fakebox

using fakebox::box;

extern "C" {
int OpenDevice(int)
{
    ++box().openCount;
    box().open = box().openable;
    return box().open ? 1 : 0;
}

int Write(unsigned char *buffer, int count, unsigned int *transferred, unsigned int)
{
    fakebox::Box &b = box();
    const int index = int(b.requests.size());
    b.requests.emplace_back(buffer, buffer + count);
    // count < 2 is refused before answer() reads the opcode. The request is recorded even when the
    // write fails, so failWriteAt counts failed writes too.
    if (!b.open || index == b.failWriteAt || count < 2)
        return 0;
    *transferred = unsigned(count);
    if (!b.scripted.empty()) {
        b.pendingReply = b.scripted.front();
        b.scripted.pop_front();
    } else {
        b.pendingReply = fakebox::answer(b, b.requests.back());
    }
    b.hasPending = true;
    return 1;
}

int Read(unsigned char *buffer, int capacity, unsigned int *transferred, unsigned int)
{
    fakebox::Box &b = box();
    // A reply can be read only once; failReadAt is compared with the index of the latest request.
    if (!b.open || !b.hasPending || int(b.requests.size()) - 1 == b.failReadAt)
        return 0;
    b.hasPending = false;
    // The reply is cut to the caller's capacity.
    const size_t n = std::min<size_t>(size_t(capacity), b.pendingReply.size());
    std::memcpy(buffer, b.pendingReply.data(), n);
    *transferred = unsigned(n);
    return n > 0 ? 1 : 0;
}

void Close(void)
{
    ++box().closeCount;
    box().open = false;
}
}
