#pragma once

#include "nand/ui/CNandFlashManagement.h"
#include "nand/ui/NandFlashManagementIds.h"

#include "kit/ControlId.h"
#include "tests/support/SimulatedSession.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// The NAND window over the box simulator, bound through the real driver binding, with a box
// running the NAND firmware, a fresh box state and a packet trace per test.
class NandWindowFixture : public ::testing::Test, protected SimulatedSession {
protected:
    NandWindowFixture() : SimulatedSession(R"({"firmware": {"device": 2}, "latencyUs": 0})") {}

    void SetUp() override
    {
        useScenario(R"("nand": {"badBlocks": [4, 9, 11]})");
        ASSERT_TRUE(ready);
        device.name = QStringLiteral("KV208 NAND");
        device.version = 0x0103;
        // RUN found the box's own 1.02 and was told to keep it.
        session.setBox({0x0002, 0x0102}, device.name);
        window = std::make_unique<CNandFlashManagement>(session, seams, nullptr);
        window->show();
    }
    void TearDown() override { window.reset(); }

    // Scenario fields besides the NAND firmware and zero latency, as JSON members.
    void useScenario(const QString &members)
    {
        box.setScenario(QStringLiteral(R"({"firmware": {"device": 2}, "latencyUs": 0, %1})").arg(members).toUtf8());
    }

    QStringList trace() const { return box.traceLines(); }

    template <class T = QWidget>
    T *control(NandFlashManagementId id) const
    {
        return findControl<T>(window.get(), id);
    }
    QString text(NandFlashManagementId id) const { return control<QLineEdit>(id)->text(); }
    bool enabled(NandFlashManagementId id) const { return control(id)->isEnabled(); }
    void click(NandFlashManagementId id) { control<QAbstractButton>(id)->click(); }
    void type(NandFlashManagementId id, const QString &digits)
    {
        auto *field = control<QLineEdit>(id);
        field->selectAll();
        QTest::keyClicks(field, digits);
    }

    // Waits until the running operation has ended and its last updates are shown.
    void waitIdle()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->operationRunning(); }, 20000));
        QCoreApplication::processEvents();
    }
    void refresh()
    {
        click(NandFlashManagementId::Refresh);
        waitIdle();
    }
    // Handles the next modal window an operation opens, then closes it.
    void onNextModal(std::function<void(QWidget *)> inspect)
    {
        auto *timer = new QTimer(window.get());
        QObject::connect(timer, &QTimer::timeout, timer, [timer, inspect] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            timer->stop();
            inspect(modal);
            modal->close();
            timer->deleteLater();
        });
        timer->start(10);
    }
    QString makeFile(const QString &name, const QByteArray &data) { return file(name, data); }

    // The box's folder, where the tests keep their files.
    const SimulatedBoxEnvironment &dir = box;
    std::unique_ptr<CNandFlashManagement> window;
};
