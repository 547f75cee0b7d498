#pragma once

#include <functional>

// Runs `work` on a thread of its own and returns when it has ended. Meanwhile this thread's event
// loop goes on with user input held back, so a window that waits so keeps painting and answering
// signals, and no click starts anything until the work is done. `work` must never wait for this
// thread.
void workAside(const std::function<void()> &work);
