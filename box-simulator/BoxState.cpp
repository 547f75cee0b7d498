/*
 * Sizes, reads and builds the state a box keeps. The device number and the version live
 * little-endian in the first four flash bytes and count only while the firmware is valid. A fresh
 * state holds the scenario's image followed by erased bytes.
 */
#include "box-simulator/BoxState.h"

#include <algorithm>

namespace {
// Keeps a mistyped scenario from asking for an absurd amount of memory.
constexpr uint32_t kMaxBoxFlashKB = 64 * 1024;
} // namespace

uint32_t boxFlashBytes(const Scenario &scenario)
{
    // Clamped to 128 KB through 64 MB before scaling: a size of 0 gives 131072 bytes.
    return std::clamp<uint32_t>(scenario.boxFlashSizeKB, 128, kMaxBoxFlashKB) * 1024;
}

uint16_t BoxState::deviceNumber() const
{
    if (!firmwareValid || firmware.size() < 4)
        return 0xFFFF;
    // Bytes 0 and 1 hold the device number, low byte first.
    return uint16_t(firmware[0] | firmware[1] << 8);
}

uint16_t BoxState::firmwareVersion() const
{
    if (!firmwareValid || firmware.size() < 4)
        return 0xFFFF;
    return uint16_t(firmware[2] | firmware[3] << 8);
}

bool BoxState::anyDirty() const
{
    return firmwareDirty || metaDirty || nandDirty
           || std::find(socketDirty.begin(), socketDirty.end(), true) != socketDirty.end();
}

BoxState freshBoxState(const Scenario &scenario)
{
    BoxState state;
    state.firmware.assign(boxFlashBytes(scenario), 0xFF);
    // The image is at least the four header bytes and at most the flash; bytes past it stay 0xFF.
    const uint32_t size = std::clamp<uint32_t>(scenario.firmware.size, 4, uint32_t(state.firmware.size()));
    state.firmware[0] = uint8_t(scenario.firmware.device);
    state.firmware[1] = uint8_t(scenario.firmware.device >> 8);
    state.firmware[2] = uint8_t(scenario.firmware.version);
    state.firmware[3] = uint8_t(scenario.firmware.version >> 8);
    for (uint32_t i = 4; i < size; ++i)
        state.firmware[i] = uint8_t(i * 37 + (i >> 8));
    state.firmwareValid = true;
    state.fatStartBlock = scenario.nand.fatStartBlock;
    // Both flags are set, so anyDirty reports a fresh state as not yet written.
    state.firmwareDirty = true;
    state.metaDirty = true;
    return state;
}
