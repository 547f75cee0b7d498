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
    // A new box: the simulator keeps a state folder's box in memory, so it takes a new folder.
    void useNewState();
    QString statePath(const QString &name) const;
    // No packet trace, for benchmarks, which measure the box and not the file.
    void stopTracing();

    QStringList traceLines() const;
    // The requests the box was sent, as the hex text of the trace's TX lines.
    QStringList requests() const;

    // The driver library in `folder`; by default the one built with the tests (VARNEL_DIST_DIR).
    static QString driverPath(const QString &folder = qEnvironmentVariable("VARNEL_DIST_DIR"));

private:
    struct Saved {
        const char *name;
        QByteArray value;
        bool wasSet;
    };
    void set(const char *name, const QString &value);

    QTemporaryDir dir_;
    std::vector<Saved> saved_;
    QString state_;
    int states_ = 0;
};
