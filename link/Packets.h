#pragma once

#include <cstdint>
#include <cstring>

enum class ExchangeResult : uint32_t {
    Ok = 1,
    WriteFailed = 0xAAA,
    ReadFailed = 0xBBB,
    CommFailed = 0xCCC,
    Finished = 0xDDD,
    BadBlock = 0xEEE,
};

// A request: opcode, payload length L (0 to 62), payload; sent as exactly L + 2 bytes.
struct CommandPacket {
    static constexpr int kMaxPayload = 62;

    uint8_t bytes[64] = {};

    explicit CommandPacket(uint8_t opcode) { bytes[0] = opcode; }

    uint8_t opcode() const { return bytes[0]; }
    int payloadLength() const { return bytes[1]; }
    int size() const { return bytes[1] + 2; }

    // Appends to the payload; what would pass 62 bytes is not appended.
    CommandPacket &add8(uint8_t value)
    {
        if (bytes[1] < kMaxPayload)
            bytes[2 + bytes[1]++] = value;
        return *this;
    }
    CommandPacket &add32(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            add8(uint8_t(value >> (8 * i)));
        return *this;
    }
    CommandPacket &addBytes(const uint8_t *data, int count)
    {
        const int room = kMaxPayload - bytes[1];
        const int taken = count < room ? count : room;
        if (taken > 0) {
            std::memcpy(bytes + 2 + bytes[1], data, size_t(taken));
            bytes[1] = uint8_t(bytes[1] + taken);
        }
        return *this;
    }
};

// A reply: one transfer of 1 to 64 bytes. Readers never look past what was received.
struct ReplyPacket {
    static constexpr int kCapacity = 64;

    uint8_t bytes[kCapacity] = {};
    int received = 0;

    uint8_t echo() const { return bytes[0]; }
    uint8_t length() const { return bytes[1]; }
    // Byte i of the 64-byte buffer (what the box management steps read whatever arrived).
    uint8_t at(int i) const { return i >= 0 && i < kCapacity ? bytes[i] : 0; }
    uint16_t u16At(int i) const { return uint16_t(at(i) | (at(i + 1) << 8)); }
    uint32_t u32At(int i) const
    {
        return uint32_t(at(i)) | uint32_t(at(i + 1)) << 8 | uint32_t(at(i + 2)) << 16 | uint32_t(at(i + 3)) << 24;
    }
    // True when the first `count` bytes arrived: a byte that didn't is never read as data.
    bool carries(int count) const { return received >= count; }
    // True when the length byte claims no more payload than arrived and fits one packet.
    bool lengthConsistent() const { return received >= 2 && length() <= received - 2 && length() <= 62; }
};
