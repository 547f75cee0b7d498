/*
 * Builds the command packets for the box and reads its replies into per-socket status, chip ids,
 * read data and verify checksums. Every exchange goes through transact, which checks the run's
 * stop flag, sends one request and reads one reply. Status commands then merge the per-socket
 * bytes through gather. Erase and read send enable, the work command and disable in that order,
 * stopping at the first step that fails. Program and verify steps are separate methods for the
 * caller to order, and the commands that change or check chips set run_.chipsTouched.
 */
#include "programming/ChipCommands.h"

#include <algorithm>
#include <cstring>

namespace {
enum Opcode : uint8_t {
    ReadId = 0xA0,
    ReadEnable = 0xA1,
    ReadDisable = 0xA2,
    ReadData = 0xA4,
    VerifySetAddr = 0xA5,
    VerifyData = 0xA6,
    VerifyEnd = 0xA7,
    CommEnd = 0xA8,
    BlankCheck = 0xA9,
    ReadChunk = 0xAA,
    SectorEraseEnable = 0xC0,
    SectorErase = 0xC1,
    SectorEraseDisable = 0xC6,
    ProgramEnable = 0xD0,
    ProgramDisable = 0xD1,
    AutoAddress = 0xD3,
    ProgramData = 0xD4,
};

// One packet's payload; data commands carry at most this many bytes.
constexpr int kChunk = CommandPacket::kMaxPayload;
// Read ID replies: up to 9 bytes carry chip ids only, 23 bytes add the internal flash ids.
constexpr int kShortIdReply = 9;
constexpr int kLongIdReply = 23;

// Byte 1 holds the count and the data starts at byte 2. A count above kChunk is cut to kChunk, and
// a negative count sends no data.
CommandPacket withData(uint8_t opcode, const uint8_t *bytes, int count)
{
    CommandPacket packet(opcode);
    const int n = std::clamp(count, 0, kChunk);
    std::memcpy(packet.bytes + 2, bytes, size_t(n));
    packet.bytes[1] = uint8_t(n);
    return packet;
}

// The address and then the length, each added as a 32-bit field by add32.
CommandPacket withRange(uint8_t opcode, uint32_t address, uint32_t length)
{
    CommandPacket packet(opcode);
    packet.add32(address).add32(length);
    return packet;
}
} // namespace

ExchangeResult ChipCommands::transact(const CommandPacket &request, ReplyPacket &reply)
{
    // A stopped run sends nothing and reports WriteFailed, the same result as a send that wrote
    // nothing.
    if (run_.stopped())
        return ExchangeResult::WriteFailed;
    if (run_.exchange.sendRequest(request) == 0)
        return ExchangeResult::WriteFailed;
    if (!run_.exchange.readReply(reply))
        return ExchangeResult::ReadFailed;
    return ExchangeResult::Ok;
}

// Reply bytes from index 2 hold one status per socket. A zero leaves the earlier entry unchanged,
// so a nonzero code from an earlier step of the same operation survives later successful steps.
bool ChipCommands::gather(const ReplyPacket &reply, SocketStatus &status) const
{
    // A status the box didn't send is no success.
    if (!reply.carries(2 + run_.socketCount))
        return false;
    for (int i = 0; i < run_.socketCount; ++i) {
        const uint8_t value = reply.at(2 + i);
        if (value != 0)
            status[size_t(i)] = value;
    }
    return true;
}

ExchangeResult ChipCommands::statusExchange(const CommandPacket &request, SocketStatus &status)
{
    ReplyPacket reply;
    const ExchangeResult result = transact(request, reply);
    if (result != ExchangeResult::Ok)
        return result;
    return gather(reply, status) ? ExchangeResult::Ok : ExchangeResult::CommFailed;
}

ExchangeResult ChipCommands::queryChipIds(ChipIdReport &report)
{
    run_.log.print("\r\nSTART(☆). <Read ID> Process\r\n");
    ReplyPacket reply;
    if (const ExchangeResult result = transact(CommandPacket(ReadId), reply); result != ExchangeResult::Ok)
        return result;
    // n counts the bytes actually received; it decides whether the reply has the short form or the
    // long form.
    const int n = reply.received;
    if (!reply.carries(2 + run_.socketCount))
        return ExchangeResult::CommFailed;
    // Index 0 is the long-reply flag, and chip ids start at index 1.
    report.fill(0);
    // The copy stops one short of the report's size, because index 0 is taken by the flag. A
    // 9-byte reply copies 7 bytes, into report[1] to report[7].
    const int idBytes = std::clamp(n - 2, 0, int(report.size()) - 1);
    std::memcpy(report.data() + 1, reply.bytes + 2, size_t(idBytes));
    for (int i = 0; i < run_.socketCount; ++i)
        run_.log.print("\tChip%02d ID = 0x%02X\r\n", i, report[size_t(1 + i)]);
    // Any reply longer than 9 bytes must be exactly 23; a length from 10 to 22, or above 23, is
    // CommFailed, although the ids have already been copied and logged.
    if (n > kShortIdReply) {
        if (n != kLongIdReply)
            return ExchangeResult::CommFailed;
        report[0] = 1;
        for (int k = 0; k < run_.socketCount; ++k) {
            // Socket k's two internal flash id bytes sit at reply bytes 9+2k and 10+2k: for k = 0,
            // bytes 9 and 10 go to report[8] and report[15], replacing what the bulk copy put
            // there.
            report[size_t(8 + k)] = reply.bytes[9 + 2 * k];
            report[size_t(15 + k)] = reply.bytes[10 + 2 * k];
        }
    }
    run_.log.print("END(☆). <Read ID> Process\r\n\r\n");
    return ExchangeResult::Ok;
}

ExchangeResult ChipCommands::eraseSector(uint32_t address, SocketStatus &status)
{
    // Cleared first, so the status holds only codes from this operation.
    status.fill(0);
    run_.chipsTouched = true;
    run_.log.print("\r\nSTART(☆). <Sector Erase> Process\r\n");
    run_.log.print("\t ▶ Sector Erase Enable\r\n");
    if (const auto r = statusExchange(CommandPacket(SectorEraseEnable), status); r != ExchangeResult::Ok)
        return r;
    run_.log.print("\t ▶ Sector Erase\r\n");
    run_.log.print("\t\tErase Address = 0x%04X\r\n", address);
    CommandPacket erase(SectorErase);
    erase.add32(address);
    if (const auto r = statusExchange(erase, status); r != ExchangeResult::Ok)
        return r;
    run_.log.print("\t ▶ Sector Erase Disable\r\n");
    if (const auto r = statusExchange(CommandPacket(SectorEraseDisable), status); r != ExchangeResult::Ok)
        return r;
    run_.log.print("END(☆). <Sector Erase> Process\r\n\r\n");
    return ExchangeResult::Ok;
}

ExchangeResult ChipCommands::fetchChipData(uint32_t address, uint32_t length, uint8_t *destination,
                                           SocketStatus &status, const std::function<void(int)> &progress)
{
    status.fill(0);
    run_.log.print("\r\nSTART(☆). <Read Data> Process\r\n");
    run_.log.print("\t ▶ Read Enable\r\n");
    if (const auto r = statusExchange(CommandPacket(ReadEnable), status); r != ExchangeResult::Ok)
        return r;
    run_.log.print("\t ▶ Read Data\r\n");
    run_.log.print("\t\tRead Address = 0x%04X\r\n", address);
    run_.log.print("\t\tRead Length = %d\r\n", int(length));
    ReplyPacket started;
    if (const auto r = transact(withRange(ReadData, address, length), started); r != ExchangeResult::Ok)
        return r;
    // The start reply must carry byte 2, and that byte must be zero.
    if (!started.carries(3) || started.at(2) != 0)
        return ExchangeResult::CommFailed;
    run_.log.print("☞ Master Chip Read Start = 0x%x\r\n", address);
    run_.log.print("☞ Master Chip Read Length = %d [byte]\r\n", int(length));

    // Rounds up: a length of two and a half chunks gives 3 chunks.
    const uint32_t chunks = length / kChunk + (length % kChunk ? 1 : 0);
    progress(0);
    // Progress goes out as each 25-point step is first reached. The percent is the chunk index
    // over the chunk count, capped at 100.
    int threshold = 25;
    uint32_t received = 0;
    // The loop ends at the first chunk shorter than kChunk. When the length is an exact multiple
    // of kChunk, the box must send one more chunk, and only an empty one passes the size check
    // that follows.
    for (uint32_t k = 1;; ++k) {
        ReplyPacket chunk;
        if (const auto r = transact(CommandPacket(ReadChunk), chunk); r != ExchangeResult::Ok)
            return r;
        const int m = chunk.length();
        // A chunk that claims more than it carries, or more than was asked for, is not trusted:
        // nothing is written past the destination.
        if (!chunk.lengthConsistent() || uint32_t(m) > length - received)
            return ExchangeResult::CommFailed;
        std::memcpy(destination + received, chunk.bytes + 2, size_t(m));
        received += uint32_t(m);
        // A zero length gives no chunk count, so progress goes straight to 100.
        const int percent = chunks ? int(std::min<uint64_t>(100, 100ull * k / chunks)) : 100;
        if (percent >= threshold) {
            progress(percent);
            threshold += 25;
        }
        if (m < kChunk)
            break;
    }
    // A short chunk that arrives before the full length ends the loop early, and the read then
    // counts as failed.
    if (received != length)
        return ExchangeResult::CommFailed;
    run_.log.print("\t ▶ Read Disable\r\n");
    if (const auto r = statusExchange(CommandPacket(ReadDisable), status); r != ExchangeResult::Ok)
        return r;
    run_.log.print("END(☆). <Read Data> Process\r\n\r\n");
    return ExchangeResult::Ok;
}

ExchangeResult ChipCommands::programEnable(SocketStatus &status)
{
    status.fill(0);
    run_.chipsTouched = true;
    run_.log.print("\t ▶ Program Enable\r\n");
    return statusExchange(CommandPacket(ProgramEnable), status);
}

ExchangeResult ChipCommands::autoAddressProgram(uint32_t address, uint8_t firstByte, SocketStatus &status)
{
    status.fill(0);
    run_.log.print("\t ▶ AAI Auto Address\r\n");
    run_.log.print("\t\tAuto Address = 0x%04X\r\n", address);
    CommandPacket packet(AutoAddress);
    // The address and the first data byte go out in one packet.
    packet.add32(address).add8(firstByte);
    return statusExchange(packet, status);
}

ExchangeResult ChipCommands::programData(const uint8_t *bytes, int count, SocketStatus &status)
{
    status.fill(0);
    // No log line is written for data packets; only the clamped count reaches the box.
    return statusExchange(withData(ProgramData, bytes, count), status);
}

ExchangeResult ChipCommands::programDisable(SocketStatus &status)
{
    status.fill(0);
    run_.log.print("\t ▶ Program Disable\r\n");
    return statusExchange(CommandPacket(ProgramDisable), status);
}

ExchangeResult ChipCommands::verifySetAddress(uint32_t address, uint32_t length, SocketStatus &status)
{
    status.fill(0);
    run_.chipsTouched = true;
    run_.log.print("\t ▶ Verify Set Addr\r\n");
    return statusExchange(withRange(VerifySetAddr, address, length), status);
}

ExchangeResult ChipCommands::verifyData(const uint8_t *bytes, int count, SocketStatus &status)
{
    status.fill(0);
    return statusExchange(withData(VerifyData, bytes, count), status);
}

ExchangeResult ChipCommands::verifyEnd(SocketChecksums &checksums)
{
    run_.log.print("\t ▶ Verify End\r\n");
    ReplyPacket reply;
    const ExchangeResult result = transact(CommandPacket(VerifyEnd), reply);
    if (result != ExchangeResult::Ok)
        return result;
    // Every socket in use needs its four bytes; a checksum that didn't arrive is no match.
    if (!reply.carries(2 + 4 * run_.socketCount))
        return ExchangeResult::CommFailed;
    // The buffer is zeroed and sized for every slot, so slots the reply does not cover read as
    // checksum 0.
    uint8_t area[4 * kSocketSlots] = {};
    std::memcpy(area, reply.bytes + 2, size_t(std::clamp(reply.received - 2, 0, int(sizeof area))));
    for (int i = 0; i < kSocketSlots; ++i)
        checksums[size_t(i)] = uint32_t(area[4 * i]) | uint32_t(area[4 * i + 1]) << 8 | uint32_t(area[4 * i + 2]) << 16
                               | uint32_t(area[4 * i + 3]) << 24;
    return ExchangeResult::Ok;
}

ExchangeResult ChipCommands::commEnd(SocketStatus &status)
{
    status.fill(0);
    run_.log.print("\t ▶ COMM End\r\n");
    return statusExchange(CommandPacket(CommEnd), status);
}

ExchangeResult ChipCommands::blankCheck(uint32_t address, uint32_t length, SocketStatus &status)
{
    status.fill(0);
    run_.chipsTouched = true;
    run_.log.print("\t ▶ Flash Blank Check\r\n");
    // Only sockets still marked good get text, and on failure they are also coloured as failed.
    auto showGood = [this](const QString &text, bool failed) {
        for (int i = 0; i < run_.socketCount; ++i) {
            if (!run_.socketGood[size_t(i)])
                continue;
            if (failed)
                run_.display.setSocketColour(i, colours::kFailed);
            run_.display.setSocketText(i, text);
        }
    };
    // Unlike transact, a stop or a failed send here also shows the error on the good sockets.
    // "Blank Checking~" appears only after the request has gone out.
    if (run_.stopped() || run_.exchange.sendRequest(withRange(BlankCheck, address, length)) == 0) {
        showGood(QStringLiteral("Blank Check  → ERROR!"), true);
        return ExchangeResult::WriteFailed;
    }
    showGood(QStringLiteral("Blank Checking~"), false);
    ReplyPacket reply;
    if (!run_.exchange.readReply(reply)) {
        showGood(QStringLiteral("Blank Check  → ERROR!"), true);
        return ExchangeResult::ReadFailed;
    }
    // Blank check is a single exchange with no enable or disable step; the status is merged as in
    // every status command.
    return gather(reply, status) ? ExchangeResult::Ok : ExchangeResult::CommFailed;
}
