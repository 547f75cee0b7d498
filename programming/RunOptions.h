#pragma once

// Which steps a run performs; each is 0 or 1 as the settings store them.
struct RunOptions {
    int checkBlank = 0;
    int checkProgram = 1;
    int checkVerify = 1;
    int checkErase = 1;
    int checkEraseAll = 0;

    bool operator==(const RunOptions &) const = default;
    bool anySet() const { return checkBlank || checkProgram || checkVerify || checkErase || checkEraseAll; }
    static RunOptions only(int RunOptions::*step)
    {
        RunOptions options{0, 0, 0, 0, 0};
        options.*step = 1;
        return options;
    }
};
