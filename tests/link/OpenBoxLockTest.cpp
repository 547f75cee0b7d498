#include "tests/equipment/SimulatedBoxEnvironment.h"
#include "link/LinkDriver.h"
#include "platform/BoxLock.h"
#include "platform/OperationGate.h"

#include <gtest/gtest.h>

// Whoever has the box open holds its lock: opening the link takes it and closing lets it go, and
// an operation's ticket in the same program shares the hold rather than refusing the open.
TEST(OpenBoxLock, TheOpenBoxIsHeldFromOtherProgramsUntilItIsClosed)
{
    SimulatedBoxEnvironment simulated;
    BoxLock lock;
    LinkDriver driver;
    ASSERT_TRUE(driver.bind({}, SimulatedBoxEnvironment::driverPath()));
    driver.holdBoxWith(&lock);
    OperationGate gate;
    gate.shareBox(&lock, {});
    BoxLock otherProgram;

    {
        const OperationGate::Ticket ticket = gate.tryEnter();
        ASSERT_TRUE(ticket);
        ASSERT_NE(driver.openDevice(), 0);
    }
    EXPECT_FALSE(otherProgram.tryAcquire()) << "the box stays held while it is open";
    driver.close();
    driver.close();
    ASSERT_TRUE(otherProgram.tryAcquire()) << otherProgram.refusal().toStdString();

    const qsizetype traced = simulated.traceLines().size();
    EXPECT_EQ(driver.openDevice(), 0) << "another program's box is not opened";
    EXPECT_EQ(simulated.traceLines().size(), traced);
    otherProgram.release();
    EXPECT_NE(driver.openDevice(), 0);
    driver.close();
}
