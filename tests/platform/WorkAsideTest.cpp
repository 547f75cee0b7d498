#include "platform/WorkAside.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

// A window waiting for a slow file read keeps its event loop: here the work itself waits for a
// timer of the waiting thread, which fires only if that loop goes on.
TEST(WorkAside, TheWaitingThreadsEventLoopGoesOnUntilTheWorkEnds)
{
    std::atomic<bool> fired = false;
    QTimer::singleShot(0, [&fired] { fired = true; });
    bool firedDuringWork = false;
    std::thread::id worker;
    workAside([&] {
        worker = std::this_thread::get_id();
        for (int i = 0; i < 1000 && !fired; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        firedDuringWork = fired;
    });
    EXPECT_TRUE(firedDuringWork);
    EXPECT_NE(worker, std::this_thread::get_id());
}
