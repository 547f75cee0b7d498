#pragma once

#include "box-simulator/BoxState.h"
#include "box-simulator/FaultInjector.h"
#include "box-simulator/Scenario.h"

// What a command family works on while it answers one request.
struct BoxContext {
    BoxState &state;
    const Scenario &scenario;
    const FaultInjector &faults;
    // Set when a sequence has ended and the state should reach the disk now.
    bool saveDue = false;
};
