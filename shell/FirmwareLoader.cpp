/*
 * Drives the box through five steps in a fixed order: start the update, read the flash ID, erase
 * enough sectors for the image, write it in kWritePiece-byte pieces, then read it back in
 * kVerifyPiece-byte pieces and compare. Each step is a BoxStep that logs its start and end and
 * reports send, read or status failures. exchangeStep does one request and reply and enforces a
 * minimum reply length. Progress and status go to the LoaderDisplay, and the stop token is checked
 * between steps and before every piece.
 */
#include "shell/FirmwareLoader.h"

#include <algorithm>
#include <cstring>

namespace {
// Reply sizes that reach the status byte and the flash ID.
constexpr int kStatusReply = 3;
// The status byte is at index 2. The flash ID is a 16-bit value at index 2, so it needs four
// bytes.
constexpr int kFlashIdReply = 4;

// Rounds up: pieceCount(100, 32) is 4 and pieceCount(64, 32) is 2. A size of zero gives zero
// pieces.
int pieceCount(int size, int piece)
{
    return size / piece + (size % piece ? 1 : 0);
}
} // namespace

bool FirmwareLoader::load(const QByteArray &image, std::stop_token stop)
{
    // && short-circuits, so the first failing step ends the chain and no later step runs. Write
    // and verify check the stop token themselves, before each piece.
    const bool loaded = updateStart() && !stop.stop_requested() && flashIdRead() && !stop.stop_requested()
                        && flashErase(int(image.size())) && flashWrite(image, stop) && flashVerify(image, stop);
    // The box is closed whether the chain succeeded, failed or was stopped, and before any status
    // is shown.
    exchange_.close();
    // A stopped load reports false and leaves the status line as the last step set it.
    if (stop.stop_requested())
        return false;
    display_.setStatus(loaded ? QStringLiteral(" Execute Binary File Loading Complete!")
                              : QStringLiteral(" Execute Binary File Loading Error!"));
    return loaded;
}

bool FirmwareLoader::exchangeStep(BoxStep &step, const CommandPacket &request, ReplyPacket &reply, int needed)
{
    if (!exchange_.sendRequest(request)) {
        step.writeFailed();
        return false;
    }
    // needed counts received bytes, so a short reply fails like a read that brought nothing.
    if (!exchange_.readReply(reply) || reply.received < needed) {
        step.readFailed();
        return false;
    }
    return true;
}

bool FirmwareLoader::updateStart()
{
    BoxStep s = step("Update Start");
    s.start();
    ReplyPacket reply;
    if (!exchangeStep(s, CommandPacket(0xF1), reply, kStatusReply))
        return false;
    // A nonzero status byte is the box's refusal, and it is passed on to stateFailed.
    if (reply.at(2) != 0) {
        s.stateFailed(reply.at(2));
        return false;
    }
    s.end();
    return true;
}

bool FirmwareLoader::flashIdRead()
{
    BoxStep s = step("Flash ID Read");
    s.start();
    ReplyPacket reply;
    if (!exchangeStep(s, CommandPacket(0xF2), reply, kFlashIdReply))
        return false;
    exchange_.log().print("\tBoard's Flash ID = 0x%04x\r\n", reply.u16At(2));
    s.end();
    return true;
}

bool FirmwareLoader::flashErase(int size)
{
    display_.setStatus(QStringLiteral(" Erasing Flash ROM!"));
    BoxStep s = step("Flash Erase");
    s.start();
    // An image of 0x30000 bytes with kEraseUnit 0x20000 asks for 2 sectors. An empty image asks
    // for 0.
    const uint32_t sectors = uint32_t(pieceCount(size, kEraseUnit));
    ReplyPacket reply;
    if (!exchangeStep(s, CommandPacket(0xF3).add32(sectors), reply, kStatusReply))
        return false;
    if (reply.at(2) != 0) {
        s.stateFailed(reply.at(2), QStringLiteral("Sector Erase Error!"));
        return false;
    }
    exchange_.log().print("\t Sector Erase Count = 0x%x\r\n", sectors);
    s.end();
    return true;
}

bool FirmwareLoader::flashWrite(const QByteArray &image, const std::stop_token &stop)
{
    const int size = int(image.size());
    const auto *bytes = reinterpret_cast<const uint8_t *>(image.constData());
    // The range counts pieces, so 100 bytes gives 4 pieces, the last of them 4 bytes long.
    display_.setProgressRange(pieceCount(size, kWritePiece));
    display_.setStatus(QStringLiteral(" Writing to Flash ROM! [UPDATE]"));
    BoxStep s = step("Flash Write");
    s.start();
    int pieces = 0;
    ReplyPacket reply;
    for (int offset = 0; offset < size; offset += kWritePiece) {
        if (stop.stop_requested())
            return false;
        // Only the final piece can be shorter than kWritePiece.
        const int length = std::min(kWritePiece, size - offset);
        if (!exchangeStep(s, CommandPacket(0xF4).addBytes(bytes + offset, length), reply, kStatusReply))
            return false;
        if (reply.at(2) != 0) {
            s.stateFailed(reply.at(2));
            exchange_.log().print("\t Address = 0x%x\r\n", offset);
            return false;
        }
        display_.setProgress(++pieces);
        // The counter shows the bytes done so far, such as 64 of 100 after the second piece.
        display_.setCounter("Write", offset + length, size);
    }
    s.end();
    return true;
}

bool FirmwareLoader::flashVerify(const QByteArray &image, const std::stop_token &stop)
{
    const int size = int(image.size());
    const auto *bytes = reinterpret_cast<const uint8_t *>(image.constData());
    MessageLog &log = exchange_.log();
    display_.setProgressRange(pieceCount(size, kVerifyPiece));
    display_.setStatus(QStringLiteral(" Verifying Writing Data!"));
    BoxStep s = step("Flash Verify");
    s.start();
    int pieces = 0;
    ReplyPacket reply;
    for (int offset = 0; offset < size; offset += kVerifyPiece) {
        if (stop.stop_requested())
            return false;
        const int length = std::min(kVerifyPiece, size - offset);
        // last is true only when the final piece is short. An image whose size is a multiple of
        // kVerifyPiece never sets it.
        const bool last = length < kVerifyPiece;
        // The reply carries two header bytes and then the data. Only one byte is demanded here
        // because the full length is checked just below.
        if (!exchangeStep(s, CommandPacket(0xF5).add8(uint8_t(length)), reply, 1))
            return false;
        // A reply shorter than the piece can't vouch for it, whatever the buffer still holds.
        if (reply.received < length + 2 || std::memcmp(reply.bytes + 2, bytes + offset, size_t(length)) != 0) {
            // Only what arrived is shown: the rest of the buffer is nothing the box said.
            const int header = std::min(reply.received, 2);
            // If 40 bytes arrive for a 62-byte piece, data is 38. If 1 byte arrives, header is 1
            // and data is 0.
            const int data = std::clamp(reply.received - 2, 0, length);
            prompter_.message(QStringLiteral("Verify Error!"), caption_);
            // The last piece logs only the sent and received data. Any other piece also logs the
            // received header bytes.
            if (last) {
                log.print("Verify Error!\r\n");
                log.print("\t Address = 0x%x <- last\r\n", offset);
                log.print("\xE2\x98\x9E Tx Data:\r\n");
                log.dumpHex(bytes + offset, length);
                log.print("\r\n\xE2\x98\x9E Rx Data:\r\n");
                log.dumpHex(reply.bytes + 2, data);
            } else {
                log.print("Error! <Flash Verify>\r\n");
                log.print("\t Address = 0x%x\r\n", offset);
                log.print("\xE2\x98\x9E Tx Data:\r\n");
                log.dumpHex(bytes + offset, length);
                log.print("\r\n\xE2\x98\x9E Rx Header:\r\n");
                log.dumpHex(reply.bytes, header);
                log.print("\xE2\x98\x9E Rx Data:\r\n");
                log.dumpHex(reply.bytes + 2, data);
            }
            return false;
        }
        display_.setProgress(++pieces);
        display_.setCounter("Verify", offset + length, size);
    }
    s.end();
    return true;
}
