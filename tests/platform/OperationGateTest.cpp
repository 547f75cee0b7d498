#include "platform/GuiBridge.h"
#include "platform/OperationGate.h"
#include "platform/WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// One operation at a time: a second entry is refused while a ticket is held, and the gate opens
// when the ticket is dropped, wherever it went.
TEST(OperationGate, TicketsAdmitOneOperationAndOpenTheGateWhenDropped)
{
    OperationGate gate;
    OperationGate::Ticket first = gate.tryEnter();
    ASSERT_TRUE(first);
    EXPECT_TRUE(gate.isBusy());
    EXPECT_FALSE(gate.tryEnter()) << "a second operation is refused";

    OperationGate::Ticket moved = std::move(first);
    EXPECT_FALSE(first);
    EXPECT_TRUE(gate.isBusy()) << "a moved ticket still holds the gate";
    moved = OperationGate::Ticket();
    EXPECT_FALSE(gate.isBusy());
}

// A worker keeps its operation's ticket until its work has ended, however it ends.
TEST(OperationGate, AWorkerKeepsItsTicketUntilItsWorkEnds)
{
    OperationGate gate;
    GuiBridge bridge;
    WorkerThread worker(bridge);
    std::atomic<bool> heldDuringWork = false;
    worker.start(gate.tryEnter(), [&](std::stop_token) { heldDuringWork = gate.isBusy(); });
    worker.join();
    EXPECT_TRUE(heldDuringWork);
    EXPECT_FALSE(gate.isBusy());

    worker.start(gate.tryEnter(), [](std::stop_token stop) {
        while (!stop.stop_requested())
            std::this_thread::yield();
    });
    EXPECT_TRUE(gate.isBusy());
    worker.stop();
    EXPECT_FALSE(gate.isBusy()) << "also when the work is stopped";
}
