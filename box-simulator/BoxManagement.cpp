/*
 * Answers the box-management opcodes from the box state and the scenario: identification, flash
 * id, and an update made of start, erase, write and read back. updating_ and two cursors tie these
 * steps together. The start step clears both cursors and marks the firmware invalid. Erase and
 * write succeed only during an update, and writes fill the flash in order from offset 0. Read back
 * also walks from offset 0, and once it has passed every written byte the update ends, the new
 * image becomes valid and a save falls due. reset clears the update and both cursors.
 */
#include "box-simulator/BoxManagement.h"

#include <algorithm>

namespace {
constexpr uint8_t kDone = 0x00;
constexpr uint8_t kFailed = 0x01;
} // namespace

void BoxManagement::reset()
{
    updating_ = false;
    writeCursor_ = verifyCursor_ = 0;
}

void BoxManagement::handle(const Request &request, Reply &reply, BoxContext &box)
{
    const uint8_t opcode = request.opcode();
    const bool noPayload = request.payloadLength() == 0;
    switch (opcode) {
    case 0xF0:
        if (!noPayload)
            return reply.refuse(opcode);
        reply.begin(opcode);
        // The device number and the version go out low byte first: device 0x0005 is sent as 05 00.
        reply.add8(uint8_t(box.state.deviceNumber()));
        reply.add8(uint8_t(box.state.deviceNumber() >> 8));
        reply.add8(uint8_t(box.state.firmwareVersion()));
        reply.add8(uint8_t(box.state.firmwareVersion() >> 8));
        return;
    case 0xF1:
        if (!noPayload)
            return reply.refuse(opcode);
        // The old image stops counting from here; the box reports 0xFFFF until the new one is read back.
        updating_ = true;
        // Both cursors go back to 0, so the new image is written and read back from the start of
        // the flash.
        writeCursor_ = verifyCursor_ = 0;
        box.state.firmwareValid = false;
        box.state.metaDirty = true;
        return reply.status(opcode, kDone);
    case 0xF2:
        if (!noPayload)
            return reply.refuse(opcode);
        reply.begin(opcode);
        reply.add8(uint8_t(box.scenario.boxFlashId));
        reply.add8(uint8_t(box.scenario.boxFlashId >> 8));
        return;
    case 0xF3: return erase(request, reply, box);
    case 0xF4: return write(request, reply, box);
    case 0xF5: return verify(request, reply, box);
    default: return reply.refuse(opcode);
    }
}

void BoxManagement::erase(const Request &request, Reply &reply, BoxContext &box)
{
    if (request.payloadLength() != 4)
        return reply.refuse(request.opcode());
    std::vector<uint8_t> &flash = box.state.firmware;
    // The payload counts 128 KB sectors from the start of the flash: 2 erases 0x40000 bytes. The
    // product is 64-bit, so a large count can't wrap below the size check.
    const uint64_t bytes = uint64_t(request.u32(0)) * kEraseSector;
    if (!updating_ || bytes > flash.size())
        return reply.status(request.opcode(), kFailed);
    std::fill_n(flash.begin(), bytes, uint8_t(0xFF));
    box.state.firmwareDirty = true;
    reply.status(request.opcode(), kDone);
}

void BoxManagement::write(const Request &request, Reply &reply, BoxContext &box)
{
    const int count = request.payloadLength();
    // A write carries 1 to 32 bytes. Any other length is refused, not failed.
    if (count < 1 || count > 32)
        return reply.refuse(request.opcode());
    std::vector<uint8_t> &flash = box.state.firmware;
    // Fails before an update has started, or when the bytes would run past the end of the flash.
    if (!updating_ || writeCursor_ + uint32_t(count) > flash.size())
        return reply.status(request.opcode(), kFailed);
    // Flash programs by clearing bits: writing over unerased bytes leaves their AND.
    for (int i = 0; i < count; ++i)
        flash[writeCursor_ + uint32_t(i)] &= request.payload()[i];
    writeCursor_ += uint32_t(count);
    box.state.firmwareDirty = true;
    reply.status(request.opcode(), kDone);
}

void BoxManagement::verify(const Request &request, Reply &reply, BoxContext &box)
{
    // The single payload byte asks for 1 to 62 bytes, which is what one reply can hold.
    if (request.payloadLength() != 1 || request.payload()[0] < 1 || request.payload()[0] > Reply::kMaxPayload)
        return reply.refuse(request.opcode());
    const std::vector<uint8_t> &flash = box.state.firmware;
    // The count is clamped to what is left after the cursor, so at the end of the flash the reply
    // is empty and the cursor stays at the flash size.
    const uint32_t count = std::min<uint32_t>(request.payload()[0], uint32_t(flash.size()) - verifyCursor_);
    reply.begin(request.opcode());
    reply.addBytes(flash.data() + verifyCursor_, int(count));
    verifyCursor_ += count;
    // Every written byte read back: the update is over and the new image counts.
    if (updating_ && writeCursor_ > 0 && verifyCursor_ >= writeCursor_) {
        updating_ = false;
        box.state.firmwareValid = true;
        box.state.metaDirty = true;
        box.saveDue = true;
    }
}
