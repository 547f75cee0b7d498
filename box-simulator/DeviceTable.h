#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class DeviceFamily { Target, Nand };

// One firmware the box can run: which family of commands it answers and, for the target
// family, the chips it expects in the sockets.
struct DeviceEntry {
    uint16_t number = 0;
    std::string name;
    DeviceFamily family = DeviceFamily::Target;
    uint32_t sectorSizeKB = 0;
    uint32_t flashSizeKB = 0;
    uint8_t chipId = 0;
    uint8_t interFlashManufId = 0;
    uint8_t interFlashDevId = 0;
    // 9 bytes carry chip ids only; 23 bytes also carry the internal-flash ids.
    int readIdLength = 9;

    uint32_t sectorBytes() const { return sectorSizeKB * 1024; }
    uint32_t flashBytes() const { return flashSizeKB * 1024; }
};

using DeviceTable = std::vector<DeviceEntry>;

// The table that matches the shipped catalogue, plus 0x0042 for the unregistered sample image.
DeviceTable defaultDeviceTable();
// The long Read ID reply is what chips with internal-flash ids answer.
int defaultReadIdLength(uint8_t manufId, uint8_t devId);
const DeviceEntry *findDevice(const DeviceTable &table, uint16_t number);
