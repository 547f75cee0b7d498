#pragma once

#include "platform/GuiBridge.h"
#include "platform/OperationGate.h"

#include <functional>
#include <thread>

// One long piece of work's thread: the one way device operations run. The thread keeps the
// operation's gate ticket, so the gate opens when the work ends, whichever way it ends.
// stop() releases any wait on the GUI thread, asks the worker to stop and joins it; the owner
// closes the link first so a pending exchange returns.
class WorkerThread {
public:
    explicit WorkerThread(GuiBridge &bridge) : bridge_(bridge) {}
    ~WorkerThread() { stop(); }

    void start(OperationGate::Ticket ticket, std::function<void(std::stop_token)> work)
    {
        join();
        bridge_.reset();
        thread_ =
            std::jthread([ticket = std::move(ticket), work = std::move(work)](std::stop_token stop) { work(stop); });
    }
    // Work that holds no device.
    void start(std::function<void(std::stop_token)> work) { start(OperationGate::Ticket(), std::move(work)); }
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
