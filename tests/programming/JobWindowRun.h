#pragma once

#include "jobs/OpenedJob.h"
#include "kit/ControlId.h"
#include "programming/ui/CDownWindow.h"
#include "programming/ui/DownWindowIds.h"
#include "tests/support/SimulatedSession.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <variant>

// Opens the job in a download window over the simulated session, locked as Open Job leaves it,
// shows it and presses Auto; returns once the run is over, with the window still open to read.
// The session's device is the one the box runs. None, with a test failure, when openJob refuses
// the job or the run doesn't end.
inline std::unique_ptr<CDownWindow> runJobInWindow(SimulatedSession &simulated, const QString &jobPath)
{
    auto opened = openJob(jobPath);
    if (const QString *refusal = std::get_if<QString>(&opened)) {
        ADD_FAILURE() << refusal->toStdString();
        return nullptr;
    }
    auto window = std::make_unique<CDownWindow>(simulated.session, simulated.seams);
    window->lockToJob(std::get<OpenedJob>(std::move(opened)));
    window->show();
    findControl<QPushButton>(window.get(), DownWindowId::Auto)->click();
    if (!QTest::qWaitFor([&] { return !simulated.gate.isBusy(); }, 60000)) {
        ADD_FAILURE() << "the job's run didn't end";
        return nullptr;
    }
    // The run's last display updates come through the event loop.
    QCoreApplication::processEvents();
    return window;
}
