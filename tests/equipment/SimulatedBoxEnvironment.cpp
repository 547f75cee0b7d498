#include "tests/equipment/SimulatedBoxEnvironment.h"

#include "platform/BoxLock.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {
const char kConfig[] = "QUELLINK_SIM_CONFIG";
const char kState[] = "QUELLINK_SIM_STATE";
const char kTrace[] = "QUELLINK_SIM_TRACE";

QString folderTemplate(const QString &parent)
{
    return (parent.isEmpty() ? QDir::tempPath() : parent) + QStringLiteral("/simulated-box-XXXXXX");
}
} // namespace

SimulatedBoxEnvironment::SimulatedBoxEnvironment(const QByteArray &scenario, const QString &parent)
    : dir_(folderTemplate(parent))
{
    setScenario(scenario);
    set(kConfig, filePath(QStringLiteral("scenario.json")));
    set(kTrace, filePath(QStringLiteral("trace.txt")));
    state_ = filePath(QStringLiteral("state"));
    set(kState, state_);
    // A box of its own has a lock of its own: tests side by side, or a Varnel on the machine,
    // never hold each other's.
    set(BoxLock::kFolderVariable, path());
}

SimulatedBoxEnvironment::~SimulatedBoxEnvironment()
{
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
    if (!known)
        saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
    qputenv(name, QFile::encodeName(value));
}

bool SimulatedBoxEnvironment::setScenario(const QByteArray &json)
{
    QFile file(filePath(QStringLiteral("scenario.json")));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(json) == json.size();
}

void SimulatedBoxEnvironment::useNewState()
{
    state_ = filePath(QStringLiteral("state-%1").arg(++states_));
    set(kState, state_);
}

QString SimulatedBoxEnvironment::statePath(const QString &name) const
{
    return QDir(state_).filePath(name);
}

void SimulatedBoxEnvironment::stopTracing()
{
    set(kTrace, QString());
}

QStringList SimulatedBoxEnvironment::traceLines() const
{
    QFile file(filePath(QStringLiteral("trace.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList SimulatedBoxEnvironment::requests() const
{
    QStringList out;
    for (const QString &line : traceLines())
        if (line.startsWith(QLatin1String("TX ")))
            out << line.mid(3);
    return out;
}

QString SimulatedBoxEnvironment::driverPath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("libQuellink.so"));
}
