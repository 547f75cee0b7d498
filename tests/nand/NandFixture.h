#pragma once

#include "tests/nand/RecordingView.h"

#include "tests/equipment/SimulatedBoxEnvironment.h"
#include "link/Exchange.h"
#include "link/LinkDriver.h"
#include "link/MessageLog.h"
#include "nand/NandJob.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using Bytes = std::vector<uint8_t>;

// The simulated box's NAND and faults, written as its scenario before an operation opens it.
struct SimulatedNand {
    struct Scripted {
        uint8_t opcode; // of the request it answers
        Bytes reply;
    };

    uint32_t blockSize = 16384;
    uint32_t totalBlocks = 2048;
    QString name = QStringLiteral("SIMULATED NAND");
    std::vector<uint32_t> badBlocks;
    uint32_t fatStartBlock = 16;
    int failWrite = 0; // the n-th Write after each open fails; 0: none
    int failRead = 0;  // the n-th Read after each open loses its reply; 0: none
    // Replies to the next requests of each opcode, in order, again from the start at each open.
    std::vector<Scripted> scripted;
};

// The box simulator bound through the real driver binding, with its scenario, state and packet
// trace in a temporary folder, a log file and a recording view.
class NandFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    SimulatedNand &box() { return sim_; }
    // Writes box() as the scenario the next OpenDevice reads.
    void applyBox();
    // A new box: the defaults, an empty state folder, the trace read from here on.
    void resetBox();
    // Leaves the box gone: every OpenDevice fails until the scenario changes.
    void unplugBox();
    // Writes a block through the box as a download does, then reads the trace from here on.
    void writeBlock(uint32_t block, const Bytes &content);
    // What the box holds, read back through it; empty when it refuses.
    Bytes blockContent(uint32_t block);
    uint32_t fatStartBlock();

    // From the trace since the last mark: the requests the box accepted, their opcodes, the opens
    // tried.
    void markTrace();
    std::vector<Bytes> requests() const;
    std::vector<uint8_t> opcodes() const;
    int opens() const;
    // Whether the box was left open.
    bool boxOpen() const;

    QByteArray logText();

    // What the box runs: the KV208 NAND firmware, version 1.02.
    static inline const ConfirmedBox kKv208Nand{{0x0002, 0x0102}, QStringLiteral("KV208 NAND")};

    NandJob job(NandInputs inputs = {})
    {
        applyBox();
        return NandJob{exchange, state, view, inputs, {}, kKv208Nand, records};
    }

    SimulatedBoxEnvironment simulated;
    RecordKeeper records{simulated.filePath("records")};
    LinkDriver driver;
    MessageLog log;
    Exchange exchange{driver, log};
    NandState state;
    RecordingView view;

private:
    Bytes ask(const Bytes &request);

    SimulatedNand sim_;
    qsizetype traceMark_ = 0;
};
