#pragma once

#include "tests/equipment/SimulatedBoxEnvironment.h"
#include "platform/WindowSeams.h"
#include "session/Session.h"
#include "tests/support/LogText.h"
#include "tests/support/ScriptedFileChooser.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/TestFiles.h"

#include <QSettings>

// The session a device window works with, over a simulated box of its own: the driver bound to
// the simulator built with the tests, the log, the settings and the test's files in the box's
// folder with the run records, prompts and file dialogs scripted.
struct SimulatedSession {
    explicit SimulatedSession(const QByteArray &scenario) : box(scenario)
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, box.filePath("settings"));
        ready = box.isValid() && driver.bind({}, SimulatedBoxEnvironment::driverPath())
                && log.open(box.filePath("Varnel Log.txt"));
        // As RUN leaves it for a box running its default firmware, ORIOLE-128K 1.02.
        session.setBox({0x0005, 0x0102}, QStringLiteral("ORIOLE-128K"));
    }
    ~SimulatedSession() { driver.close(); }

    QByteArray logText() { return ::logText(log, box.filePath("Varnel Log.txt")); }
    // A file of the test's, in the box's folder.
    QString file(const QString &name, const QByteArray &bytes)
    {
        writeFile(box.filePath(name), bytes);
        return box.filePath(name);
    }

    SimulatedBoxEnvironment box;
    Session session{QStringLiteral("Varnel"), box.filePath("records")};
    bool ready = false;
    LinkDriver &driver = session.driver;
    MessageLog &log = session.log;
    OperationGate &gate = session.gate;
    SettingsStore &settings = session.settings;
    CurrentDevice &device = session.device;
    RecordKeeper &records = session.records;
    ScriptedPrompter prompter;
    ScriptedFileChooser files;
    WindowSeams seams{prompter, files};
};
