/*
 * Gives each test its own simulated box by pointing the simulator's environment variables at a
 * temporary folder for the scenario, state, trace and box lock. set() records each variable's
 * earlier value once, and the destructor puts all of them back. The scenario file is rewritten
 * whenever the scenario or the box list changes. The trace readers parse the files the simulator
 * writes into the same folder.
 */
#include "tests/equipment/SimulatedBoxEnvironment.h"

#include "platform/BoxLock.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {
const char kConfig[] = "QUELLINK_SIM_CONFIG";
const char kState[] = "QUELLINK_SIM_STATE";
const char kTrace[] = "QUELLINK_SIM_TRACE";

QString folderTemplate(const QString &parent)
{
    // QTemporaryDir fills in the XXXXXX, so environments never share a folder. With no parent, the
    // system temporary folder holds it.
    return (parent.isEmpty() ? QDir::tempPath() : parent) + QStringLiteral("/simulated-box-XXXXXX");
}
} // namespace

SimulatedBoxEnvironment::SimulatedBoxEnvironment(const QByteArray &scenario, const QString &parent)
    : dir_(folderTemplate(parent))
{
    // The scenario file is written before the variable pointing at it is set.
    setScenario(scenario);
    set(kConfig, filePath(QStringLiteral("scenario.json")));
    set(kTrace, filePath(QStringLiteral("trace.txt")));
    // Only the path is set here; this code never creates the state folder.
    state_ = filePath(QStringLiteral("state"));
    set(kState, state_);
    // A box of its own has a lock of its own: tests side by side, or a Varnel on the machine,
    // never hold each other's.
    set(BoxLock::kFolderVariable, path());
}

SimulatedBoxEnvironment::~SimulatedBoxEnvironment()
{
    // Each name has exactly one saved entry, holding the value from before this environment, so
    // the order of restoring does not change the result.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->wasSet)
            qputenv(it->name, it->value);
        else
            qunsetenv(it->name);
    }
}

void SimulatedBoxEnvironment::set(const char *name, const QString &value)
{
    const bool known = std::any_of(saved_.begin(), saved_.end(), [name](const Saved &s) { return s.name == name; });
    // Only the first set of a name records what the environment held, so later sets never
    // overwrite the value to restore.
    if (!known)
        saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
    qputenv(name, QFile::encodeName(value));
}

bool SimulatedBoxEnvironment::setScenario(const QByteArray &json)
{
    scenario_ = json;
    return writeScenario();
}

bool SimulatedBoxEnvironment::setBoxes(const QStringList &serials)
{
    boxes_ = serials;
    return writeScenario();
}

// A scenario that is no JSON object is written as it is, so it fails as the test meant.
bool SimulatedBoxEnvironment::writeScenario() const
{
    QByteArray json = scenario_;
    const QJsonDocument document = QJsonDocument::fromJson(scenario_);
    // A non-empty box list replaces any "boxes" in the scenario and re-serializes it. An empty
    // list writes the scenario bytes unchanged.
    if (!boxes_.isEmpty() && document.isObject()) {
        QJsonObject object = document.object();
        object.insert(QStringLiteral("boxes"), QJsonArray::fromStringList(boxes_));
        json = QJsonDocument(object).toJson();
    }
    QFile file(filePath(QStringLiteral("scenario.json")));
    // True only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(json) == json.size();
}

void SimulatedBoxEnvironment::useNewState()
{
    // Each call gives a fresh folder name: "state" first, then "state-1", "state-2" and so on.
    state_ = filePath(QStringLiteral("state-%1").arg(++states_));
    set(kState, state_);
}

QString SimulatedBoxEnvironment::statePath(const QString &name) const
{
    return QDir(state_).filePath(name);
}

QString SimulatedBoxEnvironment::statePathOf(const QString &serial, const QString &name) const
{
    // <state>/<serial>/<name>, matching the per-serial state folders setBoxes describes.
    return QDir(state_).filePath(serial + QLatin1Char('/') + name);
}

void SimulatedBoxEnvironment::stopTracing()
{
    set(kTrace, QString());
}

QStringList SimulatedBoxEnvironment::linesOf(const QString &name) const
{
    QFile file(filePath(name));
    // A trace not written yet reads as no lines. Blank lines are dropped.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList SimulatedBoxEnvironment::traceLines() const
{
    return linesOf(QStringLiteral("trace.txt"));
}

QStringList SimulatedBoxEnvironment::traceOf(const QString &serial) const
{
    return linesOf(QStringLiteral("trace.txt.") + serial);
}

QStringList SimulatedBoxEnvironment::requests(const QString &serial) const
{
    QStringList out;
    for (const QString &line : serial.isEmpty() ? traceLines() : traceOf(serial))
        if (line.startsWith(QLatin1String("TX ")))
            out << line.mid(3);
    return out;
}

QString SimulatedBoxEnvironment::driverPath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("libQuellink.so"));
}
