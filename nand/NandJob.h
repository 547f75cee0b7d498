#pragma once

#include "link/BoxIdentity.h"
#include "link/Exchange.h"
#include "nand/NandCommands.h"
#include "nand/NandState.h"
#include "nand/NandView.h"
#include "records/RecordKeeper.h"

#include <array>
#include <optional>
#include <stop_token>

// The window's fields as they stand when an operation starts.
struct NandInputs {
    std::array<bool, 3> fileChecked{};
    std::array<int, 3> fileStartBlock{};
    bool fatChecked = false;
    int fatStartBlock = 0;
    int eraseFirst = 0;
    int eraseLast = 0;
    int readFirst = 0;
    int readCount = 0;
};

// Everything one NAND operation works with, on its worker thread.
struct NandJob {
    const Exchange &exchange;
    NandState &state;
    NandView &view;
    NandInputs inputs;
    std::stop_token stop;
    // What the box ran when it was last checked: the operation confirms it before anything else.
    // None refuses the operation.
    std::optional<ConfirmedBox> box;
    // The operation's record, begun by beginNandRecord and kept by the ending; none without a keeper.
    RecordKeeper *records = nullptr;
    RunRecord record{};
    // Set once the operation goes to the box: an ending before that is a refusal.
    bool boxTouched = false;
};
