/*
 * Simulates the command set of the internal-flash firmware over all sockets at once. handle refits
 * each socket's flash image to the device's size, seeds one status per socket (done when a chip is
 * present, 0xFF when not) and dispatches on the opcode, refusing any payload of the wrong length.
 * Enable and disable opcodes set flags that later erase, program and read steps check, and the
 * address and verify opcodes set cursors that the chunk opcodes then advance. Writes land in
 * box.state.sockets and mark the socket dirty, and box.faults can make a single socket fail an
 * erase, program or verify over a range.
 */
#include "box-simulator/TargetFamily.h"

#include "box-simulator/Checksum.h"

#include <algorithm>
#include <cstring>

namespace {
// Per-socket status bytes: steps only ever turn done into failed, never back.
constexpr uint8_t kDone = 0x00;
constexpr uint8_t kFailed = 0x01;
// What an empty socket answers: nobody there to say done.
constexpr uint8_t kEmpty = 0xFF;
// Length of the full read-ID answer counted with its two leading bytes: 2 + 7 chip ids + 7
// manufacturer/device pairs = 23.
constexpr int kLongReadId = 23;

// Eight bytes at a time: the program-data path runs for every chunk of every socket.
void clearBits(uint8_t *flash, const uint8_t *data, int count)
{
    // memcpy lets the 8-byte loads and stores ignore alignment, and the AND leaves a cleared bit
    // cleared. For count 13 this is one word, then 5 bytes in the tail loop.
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        uint64_t bits;
        std::memcpy(&word, flash + i, 8);
        std::memcpy(&bits, data + i, 8);
        word &= bits;
        std::memcpy(flash + i, &word, 8);
    }
    for (; i < count; ++i)
        flash[i] &= data[i];
}

// The reply is the opcode followed by exactly kSocketCount status bytes, in socket order.
void statusReply(Reply &reply, uint8_t opcode, const uint8_t *statuses)
{
    reply.begin(opcode);
    reply.addBytes(statuses, kSocketCount);
}
} // namespace

// Drops every enable flag and cursor, so the next run must enable and address again. flashBytes_
// and the flash images are kept.
void TargetFamily::reset()
{
    readEnabled_ = eraseEnabled_ = programEnabled_ = programAddressSet_ = verifying_ = false;
    programCursor_ = verifyStart_ = verifyLength_ = verifyCursor_ = readCursor_ = readRemaining_ = 0;
}

// Each scenario override wins over the device table, and an unset optional falls back to the
// device entry. Presence comes only from the scenario.
TargetFamily::Chip TargetFamily::chipIn(int socket, const BoxContext &box, const DeviceEntry &device) const
{
    const SocketChip &chip = box.scenario.sockets[size_t(socket)];
    return {chip.present, chip.chipId.value_or(device.chipId),
            chip.interFlashManufId.value_or(device.interFlashManufId),
            chip.interFlashDevId.value_or(device.interFlashDevId)};
}

// The chips take the geometry of the device the firmware serves; a new geometry means
// fresh, erased chips. A chip never used is not saved until something is programmed.
void TargetFamily::fitFlash(BoxContext &box, const DeviceEntry &device)
{
    flashBytes_ = device.flashBytes();
    for (int s = 0; s < kSocketCount; ++s) {
        std::vector<uint8_t> &flash = box.state.sockets[size_t(s)];
        if (flash.size() != flashBytes_) {
            // Marked dirty only when the old image held data, so its replacement by erased bytes
            // reaches disk. An empty image keeps its mark as it was.
            box.state.socketDirty[size_t(s)] = box.state.socketDirty[size_t(s)] || !flash.empty();
            flash.assign(flashBytes_, 0xFF);
        }
    }
}

// Every request first refits the flash and seeds the statuses. Each opcode checks its exact
// payload length, or at least one byte for 0xD4 and 0xA6, and a mismatch is refused before any
// state changes.
void TargetFamily::handle(const Request &request, Reply &reply, BoxContext &box, const DeviceEntry &device)
{
    fitFlash(box, device);
    const uint8_t opcode = request.opcode();
    const int length = request.payloadLength();
    Statuses statuses;
    for (int s = 0; s < kSocketCount; ++s)
        statuses[s] = box.scenario.sockets[size_t(s)].present ? kDone : kEmpty;

    switch (opcode) {
    case 0xA0:
        if (length != 0)
            return reply.refuse(opcode);
        return readId(reply, box, device);
    case 0xA1:
    case 0xA2:
        if (length != 0)
            return reply.refuse(opcode);
        // 0xA1 enables reading and 0xA2 disables it. Either one cancels a read in progress.
        readEnabled_ = opcode == 0xA1;
        readRemaining_ = 0;
        return statusReply(reply, opcode, statuses);
    case 0xA4:
        if (length != 8)
            return reply.refuse(opcode);
        return startRead(request, reply, box);
    case 0xAA:
        if (length != 0)
            return reply.refuse(opcode);
        return nextReadChunk(reply, box);
    case 0xC0:
    case 0xC6:
        if (length != 0)
            return reply.refuse(opcode);
        // 0xC0 enables erasing and 0xC6 disables it.
        eraseEnabled_ = opcode == 0xC0;
        return statusReply(reply, opcode, statuses);
    case 0xC1:
        if (length != 4)
            return reply.refuse(opcode);
        eraseSector(request.u32(0), statuses, box, device);
        return statusReply(reply, opcode, statuses);
    case 0xD0:
    case 0xD1:
        if (length != 0)
            return reply.refuse(opcode);
        // 0xD0 enables programming and 0xD1 disables it. Both make data wait for a fresh 0xD3.
        programEnabled_ = opcode == 0xD0;
        programAddressSet_ = false;
        return statusReply(reply, opcode, statuses);
    case 0xD3:
        if (length != 5)
            return reply.refuse(opcode);
        // 0xD3 carries a 4-byte address and the first data byte. The address counts as set only
        // while programming is enabled, so data after a 0xD3 sent while disabled fails every
        // present socket.
        programAddressSet_ = programEnabled_;
        programCursor_ = request.u32(0);
        program(programCursor_, request.payload() + 4, 1, statuses, box);
        return statusReply(reply, opcode, statuses);
    case 0xD4:
        if (length < 1)
            return reply.refuse(opcode);
        // 0xD4 writes at the cursor the previous 0xD3 or 0xD4 left, so chunks must arrive in
        // order.
        program(programCursor_, request.payload(), length, statuses, box);
        return statusReply(reply, opcode, statuses);
    case 0xA5:
        if (length != 8)
            return reply.refuse(opcode);
        // Sets the window that later 0xA6 chunks and 0xA7 checksums use. A window reaching past
        // the flash fails every present socket at once; empty sockets stay 0xFF.
        verifyStart_ = verifyCursor_ = request.u32(0);
        verifyLength_ = request.u32(4);
        verifying_ = inFlash(verifyStart_, verifyLength_);
        if (!verifying_)
            std::replace(statuses, statuses + kSocketCount, kDone, kFailed);
        return statusReply(reply, opcode, statuses);
    case 0xA6:
        if (length < 1)
            return reply.refuse(opcode);
        verify(request.payload(), length, statuses, box);
        return statusReply(reply, opcode, statuses);
    case 0xA7:
        if (length != 0)
            return reply.refuse(opcode);
        return checksums(reply, box);
    case 0xA8:
        if (length != 0)
            return reply.refuse(opcode);
        // The run is over: what it programmed or erased goes to disk now.
        reset();
        box.saveDue = true;
        return statusReply(reply, opcode, statuses);
    case 0xA9:
        if (length != 8)
            return reply.refuse(opcode);
        blankCheck(request.u32(0), request.u32(4), statuses, box);
        return statusReply(reply, opcode, statuses);
    default: return reply.refuse(opcode);
    }
}

// Builds the answer for all sockets in one buffer, with 0xFF in each field of an empty socket,
// then sends a prefix of it. The length comes from the device entry, possibly changed by
// box.faults, and is clamped to [2, capacity]. For example, 9 sends just the seven chip ids and 2
// sends no bytes.
void TargetFamily::readId(Reply &reply, const BoxContext &box, const DeviceEntry &device) const
{
    uint8_t full[Reply::kCapacity] = {0xA0, kLongReadId - 2};
    for (int s = 0; s < kSocketCount; ++s) {
        const Chip chip = chipIn(s, box, device);
        full[2 + s] = chip.present ? chip.chipId : kEmpty;
        full[9 + 2 * s] = chip.present ? chip.manufId : kEmpty;
        full[10 + 2 * s] = chip.present ? chip.devId : kEmpty;
    }
    const int size = std::clamp(box.faults.readIdLength(device.readIdLength), 2, Reply::kCapacity);
    reply.begin(0xA0);
    reply.addBytes(full + 2, size - 2);
}

// Only socket 0 is read back. The status is empty without a chip there, and failed when reading is
// off or the range leaves the flash. On any non-done status nothing remains to read.
void TargetFamily::startRead(const Request &request, Reply &reply, const BoxContext &box)
{
    const uint32_t address = request.u32(0);
    const uint32_t length = request.u32(4);
    uint8_t status = kDone;
    if (!box.scenario.sockets[0].present)
        status = kEmpty;
    else if (!readEnabled_ || !inFlash(address, length))
        status = kFailed;
    readCursor_ = address;
    readRemaining_ = status == kDone ? length : 0;
    reply.status(0xA4, status);
}

// Each 0xAA sends min(remaining, kMaxPayload) bytes from socket 0 and advances. Once nothing
// remains it sends an empty payload, and a range no longer inside the flash sends nothing and
// advances nothing.
void TargetFamily::nextReadChunk(Reply &reply, const BoxContext &box)
{
    const uint32_t wanted = std::min<uint32_t>(readRemaining_, Reply::kMaxPayload);
    const int count = inFlash(readCursor_, wanted) ? int(wanted) : 0;
    reply.begin(0xAA);
    reply.addBytes(box.state.sockets[0].data() + readCursor_, count);
    readCursor_ += uint32_t(count);
    readRemaining_ -= uint32_t(count);
}

// Erases the whole sector holding address. With sector 4096 and address 5000, start is 4096 and
// end is 8192, with end cut to the flash size. A disabled erase, a zero sector size or an address
// past the flash fails every present socket, while a fault fails only its socket and leaves its
// bytes untouched.
void TargetFamily::eraseSector(uint32_t address, Statuses statuses, BoxContext &box, const DeviceEntry &device)
{
    const uint32_t sector = device.sectorBytes();
    const bool possible = eraseEnabled_ && sector > 0 && address < flashBytes_;
    const uint32_t start = possible ? address / sector * sector : 0;
    const uint32_t end = possible ? std::min(start + sector, flashBytes_) : 0;
    for (int s = 0; s < kSocketCount; ++s) {
        if (statuses[s] != kDone)
            continue;
        if (!possible || box.faults.socketFails(s, SocketOperation::Erase, start, end)) {
            statuses[s] = kFailed;
            continue;
        }
        std::vector<uint8_t> &flash = box.state.sockets[size_t(s)];
        std::fill(flash.begin() + start, flash.begin() + end, uint8_t(0xFF));
        box.state.socketDirty[size_t(s)] = true;
    }
}

// Programming clears bits only, so a byte that was not erased keeps the AND and verify catches it.
// The hot path of a download: no allocation, one pass per socket.
void TargetFamily::program(uint32_t address, const uint8_t *data, int count, Statuses statuses, BoxContext &box)
{
    // Data is taken only after an enabled 0xD3 and only when the whole chunk lies inside the
    // flash. Otherwise every present socket fails and the cursor stays.
    const bool possible = programAddressSet_ && inFlash(address, uint32_t(count));
    const uint32_t end = address + uint32_t(count);
    for (int s = 0; s < kSocketCount; ++s) {
        if (statuses[s] != kDone)
            continue;
        if (!possible) {
            statuses[s] = kFailed;
            continue;
        }
        uint8_t *flash = box.state.sockets[size_t(s)].data() + address;
        // A fault over the chunk fails the socket, but each byte the fault does not cover, checked
        // one byte at a time, is still programmed.
        if (box.faults.socketFails(s, SocketOperation::Program, address, end)) {
            statuses[s] = kFailed;
            for (int i = 0; i < count; ++i)
                if (!box.faults.socketFails(s, SocketOperation::Program, address + uint32_t(i),
                                            address + uint32_t(i) + 1))
                    flash[i] &= data[i];
        } else {
            clearBits(flash, data, count);
        }
        // Dirty even on failure, since part of the chunk may have been written.
        box.state.socketDirty[size_t(s)] = true;
    }
    // Advances only on success, so the next 0xD4 continues right after this chunk.
    programCursor_ = possible ? end : programCursor_;
}

void TargetFamily::verify(const uint8_t *data, int count, Statuses statuses, const BoxContext &box)
{
    const uint32_t address = verifyCursor_;
    // The chunk must fit inside both the flash and the 0xA5 window, summed in 64 bits so that it
    // can't wrap. The cursor advances even on failure so later chunks keep their addresses, and ||
    // reads the flash only when the chunk fits.
    const bool possible = verifying_ && inFlash(address, uint32_t(count))
                          && uint64_t(address) + uint32_t(count) <= uint64_t(verifyStart_) + verifyLength_;
    verifyCursor_ += uint32_t(count);
    for (int s = 0; s < kSocketCount; ++s) {
        if (statuses[s] != kDone)
            continue;
        if (!possible || !std::equal(data, data + count, box.state.sockets[size_t(s)].data() + address)
            || box.faults.socketFails(s, SocketOperation::Verify, address, address + uint32_t(count)))
            statuses[s] = kFailed;
    }
}

void TargetFamily::blankCheck(uint32_t address, uint32_t length, Statuses statuses, const BoxContext &box) const
{
    // Needs no enable flag: a present socket passes only if every byte of the range is 0xFF. When
    // the range leaves the flash, begin falls back to offset 0 and any_of is never reached.
    const bool possible = inFlash(address, length);
    for (int s = 0; s < kSocketCount; ++s) {
        if (statuses[s] != kDone)
            continue;
        const auto begin = box.state.sockets[size_t(s)].begin() + (possible ? address : 0);
        if (!possible || std::any_of(begin, begin + length, [](uint8_t b) { return b != 0xFF; }))
            statuses[s] = kFailed;
    }
}

void TargetFamily::checksums(Reply &reply, const BoxContext &box) const
{
    reply.begin(0xA7);
    for (int s = 0; s < kSocketCount; ++s) {
        // Checksums cover the last 0xA5 window. An empty socket or a window outside the flash
        // gives 0, and after reset the window is 0 bytes at address 0.
        const bool counted = box.scenario.sockets[size_t(s)].present && inFlash(verifyStart_, verifyLength_);
        reply.add32(counted ? fileChecksum(box.state.sockets[size_t(s)].data() + verifyStart_, verifyLength_) : 0);
    }
}
