#pragma once

#include "box-simulator/Scenario.h"

#include <QByteArray>

#include <memory>

// The scenario the environment names: QUELLINK_SIM_CONFIG, else quellink-sim.json beside the
// library, else the built-in box. Read at each take, so a test or an operator can change it
// between opens; parsed again only when its path or text changed.
class ScenarioFile {
public:
    // A new object whenever the scenario changed, so a box can tell that it was swapped.
    std::shared_ptr<const Scenario> take();

private:
    std::shared_ptr<const Scenario> scenario_;
    QByteArray fingerprint_;
};
