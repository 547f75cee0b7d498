#pragma once

#include "box-simulator/BoxManagement.h"
#include "box-simulator/BoxState.h"
#include "box-simulator/FaultInjector.h"
#include "box-simulator/NandFamily.h"
#include "box-simulator/ReplyQueue.h"
#include "box-simulator/Scenario.h"
#include "box-simulator/TargetFamily.h"
#include "box-simulator/Trace.h"

#include <QByteArray>
#include <QString>

// The whole programmer box behind the four driver calls. Not thread-safe by itself: the
// entry points serialise the calls.
class SimulatedBox {
public:
    static constexpr int kSelector = 21;

    ~SimulatedBox();

    int open(int selector);
    int write(const unsigned char *buffer, int count, unsigned int *transferred);
    int read(unsigned char *buffer, int capacity, unsigned int *transferred, unsigned int timeoutMs);
    void close();

private:
    // Scenario, state folder and trace are named by the environment at each OpenDevice,
    // so one process can open boxes of different scenarios one after the other.
    void takeEnvironment();
    void takeScenario();
    void takeStateFolder();
    void answer(const Request &request, Reply &reply);
    const DeviceEntry *runningDevice();
    void save();
    void waitTimeout(unsigned int timeoutMs) const;
    void latency() const;
    // Calls while the box is closed still reach the trace the environment names.
    void traceWhileClosed();

    Scenario scenario_;
    QByteArray scenarioFingerprint_;
    bool scenarioTaken_ = false;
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
