#pragma once

#include "box-simulator/ListedBox.h"
#include "box-simulator/ScenarioFile.h"
#include "box-simulator/SimulatedBox.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

// The boxes the driver library plays: the one box of old, or one box for each serial of the
// scenario's "boxes", all of one scenario, each with its state in its own folder and its own
// trace. A process has one box open at most, the one it opened last. Not thread-safe by itself:
// the entry points serialise the calls.
class SimulatedBoxes {
public:
    // What ListBoxes names the one box of a scenario without "boxes".
    static constexpr const char *kOnlyBoxSerial = "SIM";

    // The boxes as the scenario stands, in its order.
    std::vector<ListedBox> list();
    bool has(const QString &serial);
    // The box with this serial, the first box when it is empty; a serial of no box opens nothing.
    int open(int selector, const QString &serial = QString());
    int write(const unsigned char *buffer, int count, unsigned int *transferred);
    int read(unsigned char *buffer, int capacity, unsigned int *transferred, unsigned int timeoutMs);
    void close();

private:
    BoxSite siteOf(const QString &serial, std::shared_ptr<const Scenario> scenario) const;
    // The open box, or none.
    SimulatedBox *openBox() const;
    // A call that finds no open box goes into the trace the environment names, as the one box's
    // calls always have.
    static void traceAside(const std::function<void(Trace &)> &line);

    ScenarioFile scenarioFile_;
    std::map<QString, std::unique_ptr<SimulatedBox>> boxes_;
    // The box opened last, open or not.
    SimulatedBox *current_ = nullptr;
};
