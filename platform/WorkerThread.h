#pragma once

#include "platform/GuiBridge.h"

#include <functional>
#include <thread>

// One device operation's thread. stop() releases any wait on the GUI thread, asks the worker
// to stop and joins it; the owner closes the link first so a pending exchange returns.
class WorkerThread {
public:
    explicit WorkerThread(GuiBridge &bridge) : bridge_(bridge) {}
    ~WorkerThread() { stop(); }

    void start(std::function<void(std::stop_token)> work)
    {
        join();
        bridge_.reset();
        thread_ = std::jthread(std::move(work));
    }
    void stop()
    {
        requestStop();
        join();
    }
    // Tells the worker to stop and releases its waits on the GUI thread, without joining.
    void requestStop()
    {
        if (!thread_.joinable())
            return;
        thread_.request_stop();
        bridge_.stop();
    }
    void join()
    {
        if (thread_.joinable())
            thread_.join();
    }
    bool isRunning() const { return thread_.joinable(); }

private:
    GuiBridge &bridge_;
    std::jthread thread_;
};
