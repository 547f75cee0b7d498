/*
 * Picks, creates and routes calls to simulated boxes. Each public call reads the scenario again
 * through scenarioFile_, so the serials come from the latest file. open finds or creates the
 * SimulatedBox for a serial in boxes_, releases the box opened before, and opens the new one at a
 * site built from environment variables. write, read and close go to the open box; with none they
 * fail and log the call in the environment's trace.
 */
#include "box-simulator/SimulatedBoxes.h"

#include "box-simulator/StateStore.h"
#include "box-simulator/Trace.h"

#include <QDir>
#include <QtGlobal>

namespace {
const char kStateVariable[] = "QUELLINK_SIM_STATE";
const char kTraceVariable[] = "QUELLINK_SIM_TRACE";
// Why an open by serial found no box, at the end of its trace line.
const char kUnknownSerial[] = "UNKNOWN_SERIAL";

QStringList serialsOf(const Scenario &scenario)
{
    // Never empty: readBoxes refuses an empty list, and a missing list stands for the one box
    // kOnlyBoxSerial.
    return scenario.boxes.isEmpty() ? QStringList{QLatin1String(SimulatedBoxes::kOnlyBoxSerial)} : scenario.boxes;
}
} // namespace

std::vector<ListedBox> SimulatedBoxes::list()
{
    const QStringList serials = serialsOf(*scenarioFile_.take());
    std::vector<ListedBox> listed;
    for (qsizetype i = 0; i < serials.size(); ++i)
        listed.push_back({serials.at(i), QStringLiteral("simulated %1").arg(i + 1)});
    return listed;
}

bool SimulatedBoxes::has(const QString &serial)
{
    return serialsOf(*scenarioFile_.take()).contains(serial);
}

BoxSite SimulatedBoxes::siteOf(const QString &serial, std::shared_ptr<const Scenario> scenario) const
{
    QString state = qEnvironmentVariable(kStateVariable);
    if (state.isEmpty())
        state = defaultStateFolder();
    // With "boxes" holding A1, QUELLINK_SIM_STATE=/tmp/s and QUELLINK_SIM_TRACE=/tmp/t.log, the
    // box gets /tmp/s/A1 and /tmp/t.log.A1; an empty trace variable stays empty, meaning no trace.
    QString trace = qEnvironmentVariable(kTraceVariable);
    // Without "boxes" the one box lives where it always has. A serial is a plain name, so the
    // folder and the file stay beside the others.
    if (!scenario->boxes.isEmpty()) {
        state = QDir(state).filePath(serial);
        if (!trace.isEmpty())
            trace += QLatin1Char('.') + serial;
    }
    return {std::move(scenario), state, trace};
}

int SimulatedBoxes::open(int selector, const QString &serial)
{
    std::shared_ptr<const Scenario> scenario = scenarioFile_.take();
    const QStringList serials = serialsOf(*scenario);
    // An empty serial picks the first listed box; serialsOf always lists at least one.
    const QString chosen = serial.isEmpty() ? serials.first() : serial;
    SimulatedBox *box = nullptr;
    if (serials.contains(chosen)) {
        // Boxes are created on first open and kept for the process, so a reopened box keeps its
        // loaded state.
        std::unique_ptr<SimulatedBox> &slot = boxes_[chosen];
        if (!slot)
            slot = std::make_unique<SimulatedBox>();
        box = slot.get();
    }
    // The previous box is released before current_ moves, so its trace ends and its state is saved
    // even when the new serial names no box.
    if (current_ && current_ != box)
        current_->release();
    current_ = box;
    if (!box) {
        traceAside([selector](Trace &trace) { trace.open(selector, 0, kUnknownSerial); });
        return 0;
    }
    return box->open(selector, siteOf(chosen, std::move(scenario)));
}

SimulatedBox *SimulatedBoxes::openBox() const
{
    return current_ && current_->isOpen() ? current_ : nullptr;
}

void SimulatedBoxes::traceAside(const std::function<void(Trace &)> &line)
{
    Trace trace;
    trace.start(qEnvironmentVariable(kTraceVariable));
    line(trace);
}

int SimulatedBoxes::write(const unsigned char *buffer, int count, unsigned int *transferred)
{
    if (SimulatedBox *box = openBox())
        return box->write(buffer, count, transferred);
    if (transferred)
        *transferred = 0;
    traceAside([](Trace &trace) { trace.none("TX"); });
    return 0;
}

int SimulatedBoxes::read(unsigned char *buffer, int capacity, unsigned int *transferred, unsigned int timeoutMs)
{
    if (SimulatedBox *box = openBox())
        return box->read(buffer, capacity, transferred, timeoutMs);
    if (transferred)
        *transferred = 0;
    traceAside([](Trace &trace) { trace.none("RX"); });
    return 0;
}

void SimulatedBoxes::close()
{
    if (SimulatedBox *box = openBox())
        return box->close();
    traceAside([](Trace &trace) { trace.close(); });
}
