#pragma once

#include "box-simulator/BoxContext.h"
#include "box-simulator/Reply.h"

// 0xF0 to 0xF5, answered whatever firmware runs: identification and the firmware update
// of the box's own flash (erased in 128 KB sectors, written and read back from the start).
class BoxManagement {
public:
    static constexpr uint32_t kEraseSector = 0x20000;

    static bool handles(uint8_t opcode) { return opcode >= 0xF0 && opcode <= 0xF5; }
    void reset();
    void handle(const Request &request, Reply &reply, BoxContext &box);

private:
    void erase(const Request &request, Reply &reply, BoxContext &box);
    void write(const Request &request, Reply &reply, BoxContext &box);
    void verify(const Request &request, Reply &reply, BoxContext &box);

    bool updating_ = false;
    uint32_t writeCursor_ = 0;
    uint32_t verifyCursor_ = 0;
};
