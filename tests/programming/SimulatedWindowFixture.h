#pragma once

#include "tests/support/Oriole128k.h"
#include "programming/ui/CDownWindow.h"
#include "programming/ui/DownWindowIds.h"
#include "kit/ControlId.h"
#include "tests/support/SimulatedSession.h"

#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// The download window over the simulated box (ORIOLE-128K), with its own scenario, box state,
// trace, settings and log in a temporary folder.
class SimulatedWindowFixture : public ::testing::Test, protected SimulatedSession {
protected:
    SimulatedWindowFixture() : SimulatedSession(R"({"latencyUs": 0})") {}

    void SetUp() override
    {
        ASSERT_TRUE(ready);
        device = oriole128k();
    }
    void TearDown() override { window.reset(); }

    void open()
    {
        window = std::make_unique<CDownWindow>(session, seams);
        window->show();
    }
    // A control of the download window, or of the dialog given, by its id.
    template <class T = QWidget, class Id = DownWindowId>
    T *control(Id id, QWidget *in = nullptr)
    {
        return findControl<T>(in ? in : window.get(), id);
    }
    template <class Id = DownWindowId>
    QPushButton *button(Id id, QWidget *in = nullptr)
    {
        return control<QPushButton>(id, in);
    }
    void waitForRun()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !gate.isBusy(); }, 30000));
        QCoreApplication::processEvents();
    }
    // The requests sent to the box, as their hex text.
    QStringList requests() const { return box.requests(); }

    // The box's folder, where the tests keep their files.
    const SimulatedBoxEnvironment &dir = box;
    std::unique_ptr<CDownWindow> window;
};
