#pragma once

#include "box-simulator/Reply.h"
#include "box-simulator/Scenario.h"

#include <vector>

// Applies the scenario's faults. Write, read and exchange counts and the scripted replies start
// again at each OpenDevice, so an operation tried again meets the same fault at the same place.
class FaultInjector {
public:
    void reset(const FaultPlan &plan);

    // Each call counts one Write or Read; true when the scenario makes this one fail.
    bool writeFails() { return plan_->failWrite > 0 && ++writes_ == plan_->failWrite; }
    bool readFails() { return plan_->failRead > 0 && ++reads_ == plan_->failRead; }
    // True when the box is gone before the next exchange.
    bool unplugDue() const { return plan_->unplugAfter > 0 && exchanges_ >= plan_->unplugAfter; }
    void countExchange() { ++exchanges_; }

    // True when the socket refuses the operation somewhere in [begin, end).
    bool socketFails(int socket, SocketOperation operation, uint32_t begin, uint32_t end) const
    {
        return !plan_->socketFaults.empty() && socketFaultIn(socket, operation, begin, end);
    }
    int readIdLength(int deviceLength) const { return plan_->readIdLength > 0 ? plan_->readIdLength : deviceLength; }
    void shapeNandReply(Reply &reply) const
    {
        if (!plan_->nandReplies.empty())
            applyNandFaults(reply);
    }

    // Puts the next scripted reply for the request's opcode, while one is left, in place of
    // the box's answer; true when it did.
    bool takeScriptedReply(uint8_t requestOpcode, Reply &reply)
    {
        return !plan_->scriptedReplies.empty() && applyScriptedReply(requestOpcode, reply);
    }

    // Cuts the reply to a request of a chosen opcode short.
    void shortenReply(uint8_t requestOpcode, Reply &reply) const
    {
        if (!plan_->shortReplies.empty())
            applyShortReply(requestOpcode, reply);
    }

private:
    bool applyScriptedReply(uint8_t requestOpcode, Reply &reply);
    void applyShortReply(uint8_t requestOpcode, Reply &reply) const;
    bool socketFaultIn(int socket, SocketOperation operation, uint32_t begin, uint32_t end) const;
    void applyNandFaults(Reply &reply) const;

    static const FaultPlan kNoFaults;
    const FaultPlan *plan_ = &kNoFaults;
    int writes_ = 0;
    int reads_ = 0;
    int exchanges_ = 0;
    std::vector<size_t> scriptedTaken_; // replies used per script since OpenDevice
};
