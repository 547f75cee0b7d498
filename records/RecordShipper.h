#pragma once

#include "records/LineDatabase.h"
#include "records/LineSetup.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

// Ships a program's kept records to the line database on a thread of its own, so no run waits
// for the database or fails by it. Each pass ships every line after the shipping marks; a pass
// that fails leaves the rest waiting and is tried again, later and later, while the program runs.
// A setting that can't work or a database that refuses is told once; one that is away only logged.
class RecordShipper {
public:
    // `tell` gets each kind of problem once, its text for the operator; it is called on the
    // shipping thread, never after the shipper is gone.
    using Tell = std::function<void(const LineProblem &)>;
    RecordShipper(QString folder, LineSetup setup, Tell tell);
    ~RecordShipper();
    RecordShipper(const RecordShipper &) = delete;
    RecordShipper &operator=(const RecordShipper &) = delete;

    // Records were kept, or wait from before: a pass soon.
    void ship();
    // Waits until the passes asked for so far are done, at most `grace`; false when they aren't.
    bool settle(std::chrono::milliseconds grace);

private:
    struct State;
    std::shared_ptr<State> state_;
    std::thread thread_;
};
