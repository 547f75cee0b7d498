/*
 * Declares the handler for the internal-flash family. Its flags and cursors persist between
 * requests, so one run spans many calls: enable, set an address, stream chunks, then end with
 * 0xA8. Statuses is a plain array, so the steps update the caller's per-socket results in place.
 */
#pragma once

#include "box-simulator/BoxContext.h"
#include "box-simulator/DeviceTable.h"
#include "box-simulator/Reply.h"

// The firmware for microcontrollers with internal flash: every request goes to the seven
// sockets at once and most replies carry one status byte per socket (0 = done).
class TargetFamily {
public:
    void reset();
    void handle(const Request &request, Reply &reply, BoxContext &box, const DeviceEntry &device);

private:
    struct Chip {
        bool present;
        uint8_t chipId;
        uint8_t manufId;
        uint8_t devId;
    };
    using Statuses = uint8_t[kSocketCount];

    Chip chipIn(int socket, const BoxContext &box, const DeviceEntry &device) const;
    void fitFlash(BoxContext &box, const DeviceEntry &device);
    void readId(Reply &reply, const BoxContext &box, const DeviceEntry &device) const;
    void startRead(const Request &request, Reply &reply, const BoxContext &box);
    void nextReadChunk(Reply &reply, const BoxContext &box);
    void eraseSector(uint32_t address, Statuses statuses, BoxContext &box, const DeviceEntry &device);
    void program(uint32_t address, const uint8_t *data, int count, Statuses statuses, BoxContext &box);
    void verify(const uint8_t *data, int count, Statuses statuses, const BoxContext &box);
    void blankCheck(uint32_t address, uint32_t length, Statuses statuses, const BoxContext &box) const;
    void checksums(Reply &reply, const BoxContext &box) const;
    // Summed in 64 bits so that an address near 2^32 plus a length can't wrap to a small value and
    // pass.
    bool inFlash(uint32_t address, uint32_t length) const { return uint64_t(address) + length <= flashBytes_; }

    // Byte size of every socket image, refreshed by fitFlash on each request.
    uint32_t flashBytes_ = 0;
    bool readEnabled_ = false;
    bool eraseEnabled_ = false;
    bool programEnabled_ = false;
    bool programAddressSet_ = false;
    // Address the next 0xD4 chunk is written to.
    uint32_t programCursor_ = 0;
    bool verifying_ = false;
    uint32_t verifyStart_ = 0;
    uint32_t verifyLength_ = 0;
    // Next address an 0xA6 chunk is compared at, while verifyStart_ and verifyLength_ stay for
    // 0xA7.
    uint32_t verifyCursor_ = 0;
    uint32_t readCursor_ = 0;
    uint32_t readRemaining_ = 0;
};
