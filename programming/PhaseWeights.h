#pragma once

#include "programming/RunOptions.h"

// The shares of the total progress bar that one file's erase, program and verify take.
struct PhaseWeights {
    int erase = 0;
    int program = 0;
    int verify = 0;

    static PhaseWeights of(const RunOptions &o)
    {
        const int key = (o.checkErase ? 4 : 0) | (o.checkProgram ? 2 : 0) | (o.checkVerify ? 1 : 0);
        static constexpr PhaseWeights table[8] = {
            {0, 0, 0}, {0, 0, 100}, {0, 100, 0}, {0, 75, 25}, {100, 0, 0}, {40, 0, 60}, {20, 80, 0}, {10, 70, 20},
        };
        return table[key];
    }
    friend bool operator==(const PhaseWeights &, const PhaseWeights &) = default;
};
