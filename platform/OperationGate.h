#pragma once

#include <atomic>

// Admits one device operation at a time and refuses a second, whatever the buttons show.
class OperationGate {
public:
    bool tryEnter() { return !busy_.exchange(true); }
    void leave() { busy_ = false; }
    bool isBusy() const { return busy_; }

private:
    std::atomic<bool> busy_{false};
};
