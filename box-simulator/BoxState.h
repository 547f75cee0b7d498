#pragma once

#include "box-simulator/Scenario.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

// Everything a real box keeps when it is unplugged: its own firmware flash, the internal
// flash of the chip in each socket and the NAND contents (only blocks ever written).
struct BoxState {
    std::vector<uint8_t> firmware;
    // False while an update is in progress or after one that never completed.
    bool firmwareValid = false;
    std::array<std::vector<uint8_t>, kSocketCount> sockets;
    std::map<uint32_t, std::vector<uint8_t>> nandBlocks;
    uint32_t fatStartBlock = 0;

    // What changed since the state was last written.
    bool firmwareDirty = false;
    bool metaDirty = false;
    bool nandDirty = false;
    std::array<bool, kSocketCount> socketDirty{};

    // The device number the firmware header names; 0xFFFF for an erased or half-loaded box.
    uint16_t deviceNumber() const;
    uint16_t firmwareVersion() const;
    bool anyDirty() const;
};

// A box that has never run: the scenario's firmware, erased chips, an erased NAND.
BoxState freshBoxState(const Scenario &scenario);
uint32_t boxFlashBytes(const Scenario &scenario);
