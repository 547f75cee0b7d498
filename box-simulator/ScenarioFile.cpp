/*
 * Finds and reads the scenario file on every take, and parses it only when a fingerprint of path
 * plus content differs from the last one, handing back the cached object otherwise.
 */
#include "box-simulator/ScenarioFile.h"

#include "box-simulator/LibraryLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

namespace {
const char kConfigVariable[] = "QUELLINK_SIM_CONFIG";
} // namespace

std::shared_ptr<const Scenario> ScenarioFile::take()
{
    QString path = qEnvironmentVariable(kConfigVariable);
    if (path.isEmpty()) {
        const QString beside = QDir(libraryFolder()).filePath(QStringLiteral("quellink-sim.json"));
        if (QFileInfo::exists(beside))
            path = beside;
    }
    QByteArray content;
    if (!path.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            content = file.readAll();
        else
            qWarning("Quellink simulator: can't read the scenario %s: %s", qPrintable(path),
                     qPrintable(file.errorString()));
    }
    // The path is part of the fingerprint, so the same text under another path still yields a new
    // object.
    const QByteArray fingerprint = path.toUtf8() + '\n' + content;
    if (scenario_ && fingerprint == fingerprint_)
        return scenario_;
    // No file, an unreadable one and an empty one all give the built-in defaults without parsing.
    ScenarioLoad load = content.isEmpty() ? ScenarioLoad{} : parseScenario(content);
    if (!load.error.isEmpty())
        qWarning("Quellink simulator: scenario %s ignored: %s", qPrintable(path), qPrintable(load.error));
    scenario_ = std::make_shared<const Scenario>(std::move(load.scenario));
    fingerprint_ = fingerprint;
    return scenario_;
}
