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
    // Where the operation's record goes: begun by beginNandRecord, ended and kept by the ending.
    RecordKeeper &records;
    RunRecord record{};
    // False for an operation whose caller doesn't know yet whether its command ends with it
    // (varnelctl's Refresh before an erase): its record is ended, and kept by its NandRecordSequence.
    bool keepsRecord = true;
    // Set once the operation goes to the box: an ending before that is a refusal.
    bool boxTouched = false;
};
