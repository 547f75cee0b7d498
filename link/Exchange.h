#pragma once

#include "link/LinkDriver.h"
#include "link/MessageLog.h"
#include "link/Packets.h"

#include <functional>

// The request/reply exchange with the box: one request written, one reply read.
class Exchange {
public:
    Exchange(const LinkDriver &driver, MessageLog &log) : driver_(driver), log_(log) {}

    // Close, then OpenDevice(21); false when the box can't be opened.
    bool open() const;
    // Every operation ends here, so what it logged reaches the disk with it.
    void close() const
    {
        driver_.close();
        log_.flush();
    }

    // Bytes written, or 0 on a failed call or nothing transferred.
    int sendRequest(const uint8_t *packet, int size) const;
    int sendRequest(const CommandPacket &packet) const { return sendRequest(packet.bytes, packet.size()); }
    // Bytes received (at most 64), or 0 on a failed call or nothing received.
    int readReply(uint8_t *buffer) const;
    bool readReply(ReplyPacket &reply) const { return (reply.received = readReply(reply.bytes)) > 0; }
    // Throws away a stale reply left in the box; logs its size if there was one.
    void clearReceiveBuffer() const;

    const LinkDriver &driver() const { return driver_; }
    MessageLog &log() const { return log_; }

private:
    const LinkDriver &driver_;
    MessageLog &log_;
};

// How a target-chip or NAND sequence ended, as every family logs it: the code's line, none after
// a normal end; after a communication error `closeSequence` then sends the family's closing
// command.
void logExitCode(MessageLog &log, ExchangeResult code, const std::function<void()> &closeSequence);
// The last line of every such sequence, "\t ->  Exit Download!\r\n"; the link closes with it.
void exitDownload(const Exchange &exchange);
