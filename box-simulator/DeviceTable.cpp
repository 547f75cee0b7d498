/*
 * Builds the built-in list of firmware numbers, each either a target entry with sector and flash
 * sizes and chip ids or a NAND entry with none, and finds an entry by its number.
 */
#include "box-simulator/DeviceTable.h"

int defaultReadIdLength(uint8_t manufId, uint8_t devId)
{
    // The long 23-byte answer when either internal-flash id is nonzero, the 9-byte answer
    // otherwise.
    return manufId != 0 || devId != 0 ? 23 : 9;
}

DeviceTable defaultDeviceTable()
{
    auto target = [](uint16_t number, const char *name, uint32_t sectorKB, uint32_t flashKB, uint8_t chip,
                     uint8_t manuf, uint8_t dev) {
        return DeviceEntry{number, name, DeviceFamily::Target,           sectorKB, flashKB, chip,
                           manuf,  dev,  defaultReadIdLength(manuf, dev)};
    };
    auto nand = [](uint16_t number, const char *name) {
        // NAND entries carry no sizes or ids and always use the short answer.
        return DeviceEntry{number, name, DeviceFamily::Nand, 0, 0, 0, 0, 0, 9};
    };
    return {
        target(0x0001, "KV208", 16, 128, 0xAC, 0x00, 0x00),
        nand(0x0002, "KV208 NAND"),
        nand(0x0003, "Falco NAND"),
        nand(0x0004, "RZB NAND"),
        target(0x0005, "ORIOLE-128K", 16, 128, 0x22, 0x1C, 0x6E),
        target(0x0006, "ORIOLE-512K", 64, 512, 0x22, 0x1C, 0x4F),
        nand(0x0007, "ORIOLE NAND"),
        target(0x0008, "ORIOLE-128K-A", 4, 128, 0x22, 0x1C, 0xD5),
        target(0x1005, "MINI-ORIOLE-128K", 16, 128, 0x22, 0x1C, 0x6E),
        target(0x1006, "MINI-ORIOLE-512K", 64, 512, 0x22, 0x1C, 0x4F),
        target(0x8000, "Norvik A1", 64, 512, 0xAC, 0x00, 0x00),
        target(0x0042, "Unknown-0042", 16, 64, 0x22, 0x00, 0x00),
    };
}

const DeviceEntry *findDevice(const DeviceTable &table, uint16_t number)
{
    // Linear search: the first entry with the number wins, and the result is nullptr when none
    // matches.
    for (const DeviceEntry &entry : table)
        if (entry.number == number)
            return &entry;
    return nullptr;
}
