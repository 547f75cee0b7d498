#pragma once

#include <cstdint>
#include <cstring>

// One reply packet as the box sends it: echo, payload length, payload.
struct Reply {
    static constexpr int kCapacity = 64;
    static constexpr int kMaxPayload = kCapacity - 2;
    // What the box answers to a request it can't take: every status refused.
    static constexpr uint8_t kRefused = 0xFF;

    uint8_t bytes[kCapacity] = {};
    int size = 0;

    void begin(uint8_t opcode)
    {
        bytes[0] = opcode;
        bytes[1] = 0;
        size = 2;
    }
    void add8(uint8_t value)
    {
        if (size < kCapacity) {
            bytes[size++] = value;
            bytes[1] = uint8_t(size - 2);
        }
    }
    void add32(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            add8(uint8_t(value >> (8 * i)));
    }
    void addBytes(const uint8_t *data, int count)
    {
        for (int i = 0; i < count; ++i)
            add8(data[i]);
    }
    void status(uint8_t opcode, uint8_t value)
    {
        begin(opcode);
        add8(value);
    }
    // The refusal carries seven refused statuses so every family reads it as a failure:
    // each socket fails, a box management step sees a nonzero status, a NAND reply a wrong length.
    void refuse(uint8_t opcode)
    {
        begin(opcode);
        for (int i = 0; i < 7; ++i)
            add8(kRefused);
    }
};

// A request as it arrived: the bytes of one Write, never more than a packet.
struct Request {
    const uint8_t *bytes = nullptr;
    int size = 0;

    uint8_t opcode() const { return bytes[0]; }
    int payloadLength() const { return size - 2; }
    const uint8_t *payload() const { return bytes + 2; }
    uint32_t u32(int payloadOffset) const
    {
        const uint8_t *p = payload() + payloadOffset;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
};
