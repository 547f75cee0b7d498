#pragma once

#include "link/Exchange.h"
#include "link/Packets.h"

#include <QByteArray>

#include <cstdint>
#include <stop_token>

// What the box reports of its NAND flash.
struct NandInfo {
    uint32_t blockSize = 0;
    uint32_t totalBlocks = 0;
    QByteArray deviceName; // single-byte characters, at most 54
};

// A data or bad block reply: its length byte and that many payload bytes.
struct NandChunk {
    int length = 0;
    uint8_t bytes[CommandPacket::kMaxPayload] = {};

    uint32_t u32At(int index) const
    {
        const uint8_t *p = bytes + 4 * index;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
};

// An operation refused or stopped before its sequence could end normally.
inline constexpr ExchangeResult kNandRefused = ExchangeResult(0);

// The twelve NAND commands: one request and one reply each, checked and logged.
// Once `stop` is requested no further request is sent; the command returns kNandRefused.
class NandCommands {
public:
    explicit NandCommands(const Exchange &exchange, std::stop_token stop = {})
        : exchange_(exchange), stop_(std::move(stop))
    {
    }

    ExchangeResult ndflProgramStart();
    ExchangeResult ndflProgramEnd();
    ExchangeResult readNandInfo(NandInfo &info);
    ExchangeResult readBadBlockCount(int32_t &count);
    ExchangeResult readBadBlockChunk(NandChunk &chunk);
    ExchangeResult readFatStartBlock(int32_t &block);
    ExchangeResult eraseBlock(int32_t block);
    ExchangeResult selectWriteBlock(int32_t block);
    ExchangeResult writeBlockData(const uint8_t *bytes, int count);
    ExchangeResult writeFatStartBlock(int32_t block);
    ExchangeResult selectReadBlock(int32_t block);
    ExchangeResult readBlockData(NandChunk &chunk);

private:
    // Logs the START banner, sends the request and reads the reply.
    ExchangeResult transact(const char *startBanner);
    // The reply's echo is the request's opcode and its length byte fits what arrived.
    bool replyFits() const;
    ExchangeResult statusReply() const;
    ExchangeResult blockStatusReply() const;
    ExchangeResult u32Reply(uint32_t &value) const;
    ExchangeResult chunkReply(NandChunk &chunk) const;
    ExchangeResult blockCommand(uint8_t opcode, int32_t block, const char *startBanner, const char *successLine,
                                const char *endBanner, bool blockStatus);

    const Exchange &exchange_;
    std::stop_token stop_;
    CommandPacket request_{0};
    ReplyPacket reply_;
};
