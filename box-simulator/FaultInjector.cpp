/*
 * Holds a pointer to the current fault plan, an empty plan until the first reset. reset also
 * zeroes the operation counters and the scripted-reply positions. Each apply function finds the
 * first fault that matches the opcode and changes the reply in place. Only the address of the plan
 * is kept, so the plan must outlive its use.
 */
#include "box-simulator/FaultInjector.h"

#include <algorithm>

// The empty default plan keeps the inline checks in the header valid before any reset.
const FaultPlan FaultInjector::kNoFaults{};

void FaultInjector::reset(const FaultPlan &plan)
{
    plan_ = &plan;
    writes_ = reads_ = exchanges_ = 0;
    // One position per script, each back at its first reply.
    scriptedTaken_.assign(plan.scriptedReplies.size(), 0);
}

bool FaultInjector::socketFaultIn(int socket, SocketOperation operation, uint32_t begin, uint32_t end) const
{
    return std::any_of(plan_->socketFaults.begin(), plan_->socketFaults.end(), [&](const SocketFault &fault) {
        // The range is half-open: with begin 0x100 and end 0x200, a fault at 0x1FF applies and one
        // at 0x200 does not.
        return fault.socket == socket && fault.operation == operation && fault.address >= begin && fault.address < end;
    });
}

// A forced length byte also changes how many bytes go out, as a box that miscounts would send.
void FaultInjector::applyNandFaults(Reply &reply) const
{
    for (const NandReplyFault &fault : plan_->nandReplies) {
        // The match is on the echo byte of the reply already built.
        if (fault.opcode != reply.bytes[0])
            continue;
        if (fault.length) {
            // The length byte keeps the forced value, but at most 62 payload bytes go out: a
            // forced 70 sends 64 bytes while claiming 70.
            const int length = std::min<int>(*fault.length, Reply::kMaxPayload);
            for (int i = reply.size; i < 2 + length; ++i)
                reply.bytes[i] = 0;
            reply.size = 2 + length;
            reply.bytes[1] = *fault.length;
        }
        if (fault.echo)
            reply.bytes[0] = *fault.echo;
        // Only the first matching fault is applied.
        return;
    }
}

void FaultInjector::applyShortReply(uint8_t requestOpcode, Reply &reply) const
{
    for (const ShortReplyFault &fault : plan_->shortReplies)
        if (fault.opcode == requestOpcode) {
            // This can only shorten a reply, never lengthen it.
            reply.size = std::min(reply.size, fault.size);
            return;
        }
}

bool FaultInjector::applyScriptedReply(uint8_t requestOpcode, Reply &reply)
{
    for (size_t i = 0; i < plan_->scriptedReplies.size(); ++i) {
        const ScriptedReplies &script = plan_->scriptedReplies[i];
        // A script whose replies are used up is skipped, so a later script for the same opcode can
        // answer next.
        if (script.opcode != requestOpcode || scriptedTaken_[i] == script.replies.size())
            continue;
        const std::vector<uint8_t> &bytes = script.replies[scriptedTaken_[i]++];
        // A scripted reply longer than a packet is cut to 64 bytes.
        reply.size = std::min<int>(int(bytes.size()), Reply::kCapacity);
        std::copy_n(bytes.begin(), reply.size, reply.bytes);
        return true;
    }
    return false;
}
