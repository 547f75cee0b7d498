#pragma once

#include "box-simulator/Reply.h"

// Replies waiting to be read, oldest first, like the box's IN endpoint. A stale reply left
// from before is read ahead of the reply to the newest request; a full queue drops its oldest.
class ReplyQueue {
public:
    static constexpr int kDepth = 4;

    bool empty() const { return count_ == 0; }
    void clear() { count_ = 0; }
    // The slot for the next reply; the caller fills it.
    Reply &push()
    {
        if (count_ == kDepth) {
            head_ = (head_ + 1) % kDepth;
            --count_;
        }
        Reply &slot = slots_[(head_ + count_) % kDepth];
        ++count_;
        return slot;
    }
    const Reply &front() const { return slots_[head_]; }
    void pop()
    {
        head_ = (head_ + 1) % kDepth;
        --count_;
    }

private:
    Reply slots_[kDepth];
    int head_ = 0;
    int count_ = 0;
};
