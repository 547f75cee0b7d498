#pragma once

// Redraws at 25, 50, 75 and 100 %: once per call, however many thresholds were crossed.
class ThresholdProgress {
public:
    void restart() { next_ = 25; }
    bool reached(int percent)
    {
        if (percent < next_)
            return false;
        next_ += 25;
        return true;
    }

private:
    int next_ = 25;
};
