/*
 * Runs each NAND command as one request and one reply. The command builds request_, and transact
 * logs the start banner, sends the request and reads into a fresh reply_. A checker then tests the
 * reply's echo and length byte and decodes it: a status byte, a block status, a 32-bit value or a
 * payload chunk. The END banner is logged only when both steps return Ok. Each command overwrites
 * request_ and reply_, so a reply must be checked before the next command is sent.
 */
#include "nand/NandCommands.h"

#include <algorithm>
#include <limits>

namespace {
constexpr uint8_t kProgramStart = 0xAE;
constexpr uint8_t kProgramEnd = 0xAF;
constexpr uint8_t kReadInfo = 0xA0;
constexpr uint8_t kReadBadBlockCount = 0xA1;
constexpr uint8_t kReadBadBlockInfo = 0xA2;
constexpr uint8_t kSelectReadBlock = 0xA3;
constexpr uint8_t kReadData = 0xA4;
constexpr uint8_t kReadFatStart = 0xA5;
constexpr uint8_t kEraseBlock = 0xC0;
constexpr uint8_t kSelectWriteBlock = 0xD0;
constexpr uint8_t kWriteData = 0xD1;
constexpr uint8_t kWriteFatStart = 0xD2;

// These are status byte values. Only block status replies tell them apart; statusReply accepts
// nothing but 0.
constexpr uint8_t kStatusBadBlock = 0xFE;
constexpr uint8_t kStatusFailed = 0xFF;
// The info payload holds the block size in bytes 0-3, the total block count in bytes 4-7 and the
// name from byte 8. So 9 bytes is the least that has any name, and 54 is the 62-byte payload minus
// those 8.
constexpr int kMinInfoLength = 9;
constexpr int kMaxNameLength = 54;
// Values above this bound would turn negative when read as int32_t.
constexpr uint32_t kMaxSigned32 = uint32_t(std::numeric_limits<int32_t>::max());
} // namespace

ExchangeResult NandCommands::transact(const char *startBanner)
{
    // The stop check comes before the banner, so a stopped job neither logs nor sends anything
    // more.
    if (stop_.stop_requested())
        return kNandRefused;
    exchange_.log().print("%s", startBanner);
    if (exchange_.sendRequest(request_) == 0)
        return ExchangeResult::WriteFailed;
    // Clearing the reply keeps bytes and the received count from the previous reply from being
    // read as this one's.
    reply_ = ReplyPacket{};
    if (!exchange_.readReply(reply_))
        return ExchangeResult::ReadFailed;
    return ExchangeResult::Ok;
}

bool NandCommands::replyFits() const
{
    return reply_.echo() == request_.opcode() && reply_.lengthConsistent();
}

ExchangeResult NandCommands::statusReply() const
{
    // The reply must carry exactly one payload byte, and that byte must be 0. Any other value,
    // 0xFE included, gives CommFailed.
    return replyFits() && reply_.length() == 1 && reply_.at(2) == 0 ? ExchangeResult::Ok : ExchangeResult::CommFailed;
}

ExchangeResult NandCommands::blockStatusReply() const
{
    if (!replyFits() || reply_.length() != 1)
        return ExchangeResult::CommFailed;
    // Every value other than 0xFE and 0xFF counts as success here, so a status of 0x01 gives Ok.
    switch (reply_.at(2)) {
    case kStatusBadBlock: return ExchangeResult::BadBlock;
    case kStatusFailed: return ExchangeResult::CommFailed;
    default: return ExchangeResult::Ok;
    }
}

ExchangeResult NandCommands::u32Reply(uint32_t &value) const
{
    // The four payload bytes are read little-endian from reply bytes 2-5.
    if (!replyFits() || reply_.length() != 4)
        return ExchangeResult::CommFailed;
    value = reply_.u32At(2);
    return ExchangeResult::Ok;
}

ExchangeResult NandCommands::chunkReply(NandChunk &chunk) const
{
    if (!replyFits())
        return ExchangeResult::CommFailed;
    // lengthConsistent keeps the length at 62 or below, so the copy fits chunk.bytes. Zeroing the
    // chunk first clears bytes from any earlier chunk.
    chunk = NandChunk{};
    chunk.length = reply_.length();
    std::copy_n(reply_.bytes + 2, chunk.length, chunk.bytes);
    return ExchangeResult::Ok;
}

ExchangeResult NandCommands::ndflProgramStart()
{
    request_ = CommandPacket(kProgramStart);
    ExchangeResult result = transact("\r\nSTART(\xE2\x98\x86). <NDFL Program Start> Process\r\n");
    if (result == ExchangeResult::Ok && (result = statusReply()) == ExchangeResult::Ok)
        exchange_.log().print("END(\xE2\x98\x86). <NDFL Program Start\r\n\r\n");
    return result;
}

ExchangeResult NandCommands::ndflProgramEnd()
{
    request_ = CommandPacket(kProgramEnd);
    ExchangeResult result = transact("\r\nSTART(\xE2\x98\x86). <NDFL Program End> Process\r\n");
    if (result == ExchangeResult::Ok && (result = statusReply()) == ExchangeResult::Ok)
        exchange_.log().print("END(\xE2\x98\x86). <NDFL Program End\r\n\r\n");
    return result;
}

ExchangeResult NandCommands::readNandInfo(NandInfo &info)
{
    request_ = CommandPacket(kReadInfo);
    const ExchangeResult result = transact("\r\nSTART(\xE2\x98\x86). <Read NAND Flash Information> Process\r\n");
    if (result != ExchangeResult::Ok)
        return result;
    // The echo is checked separately and before the length, so that only a short reply to this
    // very opcode has its raw bytes dumped.
    if (reply_.echo() != kReadInfo)
        return ExchangeResult::CommFailed;
    // A reply that stopped before its length byte is short too.
    if (reply_.received < 2 || reply_.length() < kMinInfoLength) {
        MessageLog &log = exchange_.log();
        log.print("\t<Receive Data>\r\n");
        // Only the bytes that actually arrived are dumped, each one as its own log message.
        for (int i = 0; i < reply_.received; ++i)
            log.print("%02x ", reply_.bytes[i]);
        log.print("\r\n---------------------\r\n");
        return ExchangeResult::CommFailed;
    }
    if (!reply_.lengthConsistent())
        return ExchangeResult::CommFailed;
    // Sizes and block numbers are signed 32-bit everywhere after this; larger ones are no NAND.
    const uint32_t blockSize = reply_.u32At(2);
    const uint32_t totalBlocks = reply_.u32At(6);
    if (blockSize > kMaxSigned32 || totalBlocks > kMaxSigned32) {
        exchange_.log().print("\tNAND Flash Information out of range: Block Size(%u), Total Block Count(%u)\r\n",
                              blockSize, totalBlocks);
        return ExchangeResult::CommFailed;
    }
    // The payload lands in a zeroed buffer, so the name always ends.
    uint8_t payload[quellink::kPacketSize] = {};
    std::copy_n(reply_.bytes + 2, reply_.length(), payload);
    info.blockSize = blockSize;
    info.totalBlocks = totalBlocks;
    const char *name = reinterpret_cast<const char *>(payload + 8);
    info.deviceName = QByteArray(name, int(std::min<size_t>(qstrnlen(name, kMaxNameLength), kMaxNameLength)));
    exchange_.log().print("END(\xE2\x98\x86). <Read NAND Flash Information> Process\r\n\r\n");
    return ExchangeResult::Ok;
}

ExchangeResult NandCommands::readBadBlockCount(int32_t &count)
{
    request_ = CommandPacket(kReadBadBlockCount);
    ExchangeResult result = transact("\r\nSTART(\xE2\x98\x86). <Read NAND Flash Bad Block Count> Process\r\n");
    uint32_t value = 0;
    if (result != ExchangeResult::Ok || (result = u32Reply(value)) != ExchangeResult::Ok)
        return result;
    // A count that reads negative as a signed number is no count of blocks.
    if (value > kMaxSigned32) {
        exchange_.log().print("\tBad Block Count out of range: %u\r\n", value);
        return ExchangeResult::CommFailed;
    }
    count = int32_t(value);
    exchange_.log().print("END(\xE2\x98\x86). <Read NAND Flash Bad Block Count> Process\r\n\r\n");
    return ExchangeResult::Ok;
}

ExchangeResult NandCommands::readBadBlockChunk(NandChunk &chunk)
{
    request_ = CommandPacket(kReadBadBlockInfo);
    ExchangeResult result = transact("\r\nSTART(\xE2\x98\x86). <Read NAND Flash Bad Block Information> Process\r\n");
    if (result == ExchangeResult::Ok && (result = chunkReply(chunk)) == ExchangeResult::Ok)
        exchange_.log().print("END(\xE2\x98\x86). <Read NAND Flash Bad Block Information> Process\r\n\r\n");
    return result;
}

ExchangeResult NandCommands::readFatStartBlock(int32_t &block)
{
    request_ = CommandPacket(kReadFatStart);
    ExchangeResult result = transact("\r\nSTART(\xE2\x98\x86). <Read FAT Start Block Number> Process\r\n");
    uint32_t value = 0;
    if (result == ExchangeResult::Ok && (result = u32Reply(value)) == ExchangeResult::Ok) {
        // Here any 32-bit value is taken and reinterpreted as signed, so 0xFFFFFFFF gives -1.
        block = int32_t(value);
        exchange_.log().print("END(\xE2\x98\x86). <Read FAT Start Block Number> Process\r\n\r\n");
    }
    return result;
}

ExchangeResult NandCommands::blockCommand(uint8_t opcode, int32_t block, const char *startBanner,
                                          const char *successLine, const char *endBanner, bool blockStatus)
{
    request_ = CommandPacket(opcode);
    // The block goes out as 4 little-endian bytes, so the request is 6 bytes long.
    request_.add32(uint32_t(block));
    ExchangeResult result = transact(startBanner);
    if (result != ExchangeResult::Ok)
        return result;
    // Erase and the two block selects can report a bad block. The FAT write uses the plain status
    // check, so 0xFE there gives CommFailed.
    result = blockStatus ? blockStatusReply() : statusReply();
    if (result != ExchangeResult::Ok)
        return result;
    // successLine is a printf format that takes the block number as its one %d.
    exchange_.log().print(successLine, block);
    exchange_.log().print("%s", endBanner);
    return ExchangeResult::Ok;
}

ExchangeResult NandCommands::eraseBlock(int32_t block)
{
    return blockCommand(kEraseBlock, block, "\r\nSTART(\xE2\x98\x86). <Erase Block> Process\r\n",
                        "\t<%d> Block Erased\r\n", "END(\xE2\x98\x86). <Erase Block> Process\r\n\r\n", true);
}

ExchangeResult NandCommands::selectWriteBlock(int32_t block)
{
    return blockCommand(kSelectWriteBlock, block, "\r\nSTART(\xE2\x98\x86). <Write Block Number> Process\r\n",
                        "\tWrite Block Number -> <%d>\r\n", "END(\xE2\x98\x86). <Write Block Number> Process\r\n\r\n",
                        true);
}

ExchangeResult NandCommands::writeFatStartBlock(int32_t block)
{
    return blockCommand(kWriteFatStart, block, "\r\nSTART(\xE2\x98\x86). <Write FAT Start Block Number> Process\r\n",
                        "\tFAT Start Block Number -> <%d>\r\n",
                        "END(\xE2\x98\x86). <Write FAT Start Block Number> Process\r\n\r\n", false);
}

ExchangeResult NandCommands::selectReadBlock(int32_t block)
{
    return blockCommand(kSelectReadBlock, block, "\r\nSTART(\xE2\x98\x86). <Read Block Number> Process\r\n",
                        "\tRead Block Number -> <%d>\r\n", "END(\xE2\x98\x86). <Read Block Number> Process\r\n\r\n",
                        true);
}

ExchangeResult NandCommands::writeBlockData(const uint8_t *bytes, int count)
{
    request_ = CommandPacket(kWriteData);
    // A count of 0 sends an empty payload, a 2-byte request, and copies nothing from bytes, so
    // null is accepted. The download uses this to close a file that ends on a full 62-byte chunk.
    request_.addBytes(bytes, std::clamp(count, 0, CommandPacket::kMaxPayload));
    ExchangeResult result = transact("\r\nSTART(\xE2\x98\x86). <Write Data> Process\r\n");
    if (result == ExchangeResult::Ok && (result = statusReply()) == ExchangeResult::Ok)
        exchange_.log().print("END(\xE2\x98\x86). <Write Data> Process\r\n\r\n");
    return result;
}

ExchangeResult NandCommands::readBlockData(NandChunk &chunk)
{
    // The request has no payload; the reply's payload becomes the chunk through chunkReply.
    request_ = CommandPacket(kReadData);
    ExchangeResult result = transact("\r\nSTART(\xE2\x98\x86). <Read Data> Process\r\n");
    if (result == ExchangeResult::Ok && (result = chunkReply(chunk)) == ExchangeResult::Ok)
        exchange_.log().print("END(\xE2\x98\x86). <Read Data> Process\r\n\r\n");
    return result;
}
