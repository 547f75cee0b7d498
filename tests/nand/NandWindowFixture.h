#pragma once

#include "nand/ui/CNandFlashManagement.h"
#include "nand/ui/NandFlashManagementIds.h"

#include "kit/ControlId.h"
#include "link/LinkDriver.h"
#include "link/MessageLog.h"
#include "platform/OperationGate.h"
#include "tests/support/ScriptedFileChooser.h"
#include "tests/support/ScriptedPrompter.h"
#include "platform/SettingsStore.h"
#include "workbench/Workbench.h"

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
class NandWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        useScenario(R"("nand": {"badBlocks": [4, 9, 11]})");
        const QString dist = qEnvironmentVariable("VARNEL_DIST_DIR");
        ASSERT_TRUE(driver.bind(dist, QDir(dist).filePath(LinkDriver::libraryFileName())));
        ASSERT_TRUE(log.open(dir.filePath("Varnel Log.txt")));
        device.name = QStringLiteral("KV208 NAND");
        device.version = 0x0103;
        window = std::make_unique<CNandFlashManagement>(bench, nullptr);
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        qunsetenv("QUELLINK_SIM_TRACE");
    }

    // Scenario fields besides the NAND firmware and zero latency, as JSON members.
    void useScenario(const QString &members)
    {
        QFile file(dir.filePath("scenario.json"));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(QStringLiteral(R"({"firmware": {"device": 2}, "latencyUs": 0, %1})").arg(members).toUtf8());
        file.close();
        qputenv("QUELLINK_SIM_CONFIG", file.fileName().toUtf8());
        qputenv("QUELLINK_SIM_STATE", dir.filePath("state").toUtf8());
        qputenv("QUELLINK_SIM_TRACE", dir.filePath("trace.txt").toUtf8());
    }

    QStringList trace() const
    {
        QFile f(dir.filePath("trace.txt"));
        f.open(QIODevice::ReadOnly);
        return QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QByteArray logText()
    {
        log.flush();
        QFile f(dir.filePath("Varnel Log.txt"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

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
    QString makeFile(const QString &name, const QByteArray &data)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return f.fileName();
    }

    QTemporaryDir dir;
    LinkDriver driver;
    MessageLog log;
    ScriptedPrompter prompter;
    ScriptedFileChooser files;
    OperationGate gate;
    SettingsStore settings{QStringLiteral("VarnelNandTest")};
    CurrentDevice device;
    Workbench bench{driver, log, prompter, files, gate, settings, device, QStringLiteral("Varnel")};
    std::unique_ptr<CNandFlashManagement> window;
};
