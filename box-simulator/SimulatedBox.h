#pragma once

#include "box-simulator/BoxManagement.h"
#include "box-simulator/BoxState.h"
#include "box-simulator/FaultInjector.h"
#include "box-simulator/NandFamily.h"
#include "box-simulator/ReplyQueue.h"
#include "box-simulator/Scenario.h"
#include "box-simulator/TargetFamily.h"
#include "box-simulator/Trace.h"

#include <QString>

#include <memory>

// What a box plays and where it keeps its state and trace, as its set names them at each open.
struct BoxSite {
    // Shared by every box of the set; a new object when the scenario changed.
    std::shared_ptr<const Scenario> scenario;
    QString stateFolder;
    // Empty: no trace.
    QString tracePath;
};

// One whole programmer box behind the driver calls. Not thread-safe by itself: the entry points
// serialise the calls.
class SimulatedBox {
public:
    static constexpr int kSelector = 21;

    ~SimulatedBox();

    // The site can change from one open to the next, so one process can open boxes of
    // different scenarios one after the other.
    int open(int selector, const BoxSite &site);
    bool isOpen() const { return open_; }
    // Write, Read and Close reach an open box only; its set answers the calls that find none.
    int write(const unsigned char *buffer, int count, unsigned int *transferred);
    int read(unsigned char *buffer, int capacity, unsigned int *transferred, unsigned int timeoutMs);
    void close();
    // Lets the box go without a call of its own, as opening another box does: its trace ends and
    // what it holds reaches the disk.
    void release();

private:
    void takeScenario(const std::shared_ptr<const Scenario> &scenario);
    void takeStateFolder(const QString &folder);
    void answer(const Request &request, Reply &reply);
    const DeviceEntry *runningDevice();
    void save();
    void waitTimeout(unsigned int timeoutMs) const;
    void latency() const;

    std::shared_ptr<const Scenario> scenario_;
    QString stateFolder_;
    bool stateLoaded_ = false;
    BoxState state_;
    FaultInjector faults_;
    ReplyQueue replies_;
    Trace trace_;
    BoxManagement management_;
    TargetFamily target_;
    NandFamily nand_;
    bool open_ = false;
    bool unplugged_ = false;
    uint16_t cachedNumber_ = 0xFFFF;
    const DeviceEntry *cachedDevice_ = nullptr;
};
