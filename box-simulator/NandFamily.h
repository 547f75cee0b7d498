#pragma once

#include "box-simulator/BoxContext.h"
#include "box-simulator/Reply.h"

#include <cstdint>

// The firmware for NAND flash on a target board: geometry, bad blocks, the FAT start block,
// and block contents moved in chunks of up to 62 bytes after a block is selected.
class NandFamily {
public:
    void reset();
    void handle(const Request &request, Reply &reply, BoxContext &box);

private:
    static constexpr uint8_t kBadBlock = 0xFE;
    static constexpr uint8_t kFailed = 0xFF;

    uint8_t blockStatus(uint32_t block, const BoxContext &box) const;
    void info(Reply &reply, const BoxContext &box) const;
    void badBlockChunk(Reply &reply, const BoxContext &box);
    void writeData(const Request &request, Reply &reply, BoxContext &box);
    void readData(Reply &reply, const BoxContext &box);

    uint32_t badBlocksSent_ = 0;
    bool writeSelected_ = false;
    uint32_t writeBlock_ = 0;
    uint32_t writeOffset_ = 0;
    bool readSelected_ = false;
    uint32_t readBlock_ = 0;
    uint32_t readOffset_ = 0;
};
