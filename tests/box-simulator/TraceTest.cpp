/*
 * Checks the driver's trace file: one line per driver call with the bytes written or read, and no
 * lines at all once tracing is stopped.
 */
#include "tests/box-simulator/SimulatorFixture.h"

TEST_F(SimulatorTest, TraceHasOneLinePerCallWithExactlyTheBytesTransferred)
{
    // The second write, the 0xF1 request, fails and is traced as TX none.
    writeScenario(R"({"faults": {"failWrite": 2}})");
    ASSERT_TRUE(open());
    exchange(request(0xF0));
    exchange(request(0xF1));
    uint8_t reply[64];
    unsigned int transferred = 0;
    driver().read(reply, 64, &transferred, 7000);
    driver().close();
    driver().openDevice(5);

    EXPECT_EQ(traceLines(), QStringList({"CLOSE", "OPEN 21 1", "TX f0 00", "RX f0 04 05 00 02 01", "TX none", "RX none",
                                         "CLOSE", "OPEN 5 0"}));
}

TEST_F(SimulatorTest, NoTraceFileIsWrittenWhenNoneIsNamed)
{
    box_.stopTracing();
    ASSERT_TRUE(open());
    exchange(request(0xF0));
    driver().close();
    EXPECT_TRUE(traceLines().isEmpty());
}
