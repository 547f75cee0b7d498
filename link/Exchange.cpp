/*
 * Carries one request and one reply per call over the LinkDriver, keeping every transfer within
 * one packet. It also adds the shared log lines that end a chip or NAND sequence.
 */
#include "link/Exchange.h"

#include <algorithm>

bool Exchange::open() const
{
    // Closing first resets a link that was left open, so each open starts from a fresh OpenDevice.
    driver_.close();
    return driver_.openDevice(quellink::kOpenSelector) != 0;
}

int Exchange::sendRequest(const uint8_t *packet, int size) const
{
    uint8_t buffer[quellink::kPacketSize];
    // A negative size sends nothing, and a size past kPacketSize sends only the first kPacketSize
    // bytes. The result is also kept at or below the size sent.
    size = std::clamp(size, 0, quellink::kPacketSize);
    std::memcpy(buffer, packet, size_t(size));
    unsigned int transferred = 0;
    if (!driver_.write(buffer, size, &transferred, quellink::kTimeoutMs) || transferred == 0)
        return 0;
    return int(std::min<unsigned int>(transferred, unsigned(size)));
}

int Exchange::readReply(uint8_t *buffer) const
{
    unsigned int transferred = 0;
    if (!driver_.read(buffer, quellink::kPacketSize, &transferred, quellink::kTimeoutMs) || transferred == 0)
        return 0;
    return int(std::min<unsigned int>(transferred, quellink::kPacketSize));
}

void Exchange::clearReceiveBuffer() const
{
    uint8_t scratch[quellink::kPacketSize];
    unsigned int transferred = 0;
    if (driver_.read(scratch, quellink::kPacketSize, &transferred, quellink::kClearTimeoutMs))
        log_.print("USB Buffer Data Clear[size = %d]\r\n",
                   int(std::min<unsigned int>(transferred, quellink::kPacketSize)));
}

void logExitCode(MessageLog &log, ExchangeResult code, const std::function<void()> &closeSequence)
{
    switch (code) {
    case ExchangeResult::WriteFailed: log.print("\t + WriteUSB Error!\r\n"); break;
    case ExchangeResult::ReadFailed: log.print("\t + ReadUSB Error!\r\n"); break;
    case ExchangeResult::CommFailed:
        log.print("\t +  COMM Error!\r\n");
        closeSequence();
        break;
    case ExchangeResult::Finished: break;
    default: log.print("\t +  Error!\r\n"); break;
    }
}

void exitDownload(const Exchange &exchange)
{
    // Logged before close(), which flushes the log, so that this line reaches the disk.
    exchange.log().print("\t ->  Exit Download!\r\n");
    exchange.close();
}
