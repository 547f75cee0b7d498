#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

// A simulated box of its own for one test or benchmark: its scenario, state, packet trace and box
// lock in a temporary folder, the environment variables pointing at them while this lives and put
// back as they were after.
class SimulatedBoxEnvironment {
public:
    // `scenario` is the box's until setScenario; `parent` holds the temporary folder, when given.
    explicit SimulatedBoxEnvironment(const QByteArray &scenario = R"({"latencyUs": 0})",
                                     const QString &parent = QString());
    ~SimulatedBoxEnvironment();
    SimulatedBoxEnvironment(const SimulatedBoxEnvironment &) = delete;
    SimulatedBoxEnvironment &operator=(const SimulatedBoxEnvironment &) = delete;

    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }
    QString filePath(const QString &name) const { return dir_.filePath(name); }

    // Replaces the scenario; the simulator reads it at the next OpenDevice.
    bool setScenario(const QByteArray &json);
    // Several boxes: the scenario's "boxes" names these serials from now on, whatever setScenario
    // gives later; none gives the one box again. Each box keeps its state in the folder of its
    // serial under the state folder and its trace in trace.txt.<serial>.
    bool setBoxes(const QStringList &serials);
    // A new box: the simulator keeps a state folder's box in memory, so it takes a new folder.
    void useNewState();
    QString statePath(const QString &name) const;
    QString statePathOf(const QString &serial, const QString &name) const;
    // No packet trace, for benchmarks, which measure the box and not the file.
    void stopTracing();

    // The trace of the one box; with several, the calls that reached none of them.
    QStringList traceLines() const;
    // The trace of the box with this serial, one of several.
    QStringList traceOf(const QString &serial) const;
    // The requests the box was sent, as the hex text of the trace's TX lines; with a serial, those
    // of that box of several.
    QStringList requests(const QString &serial = QString()) const;

    // The driver library in `folder`; by default the one built with the tests (VARNEL_DIST_DIR).
    static QString driverPath(const QString &folder = qEnvironmentVariable("VARNEL_DIST_DIR"));

private:
    struct Saved {
        const char *name;
        QByteArray value;
        bool wasSet;
    };
    void set(const char *name, const QString &value);
    bool writeScenario() const;
    QStringList linesOf(const QString &name) const;

    QTemporaryDir dir_;
    QByteArray scenario_;
    QStringList boxes_;
    std::vector<Saved> saved_;
    QString state_;
    int states_ = 0;
};
