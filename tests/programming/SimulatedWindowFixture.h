#pragma once

#include "programming/ui/CDownWindow.h"
#include "programming/ui/DownWindowIds.h"
#include "kit/ControlId.h"
#include "tests/support/ScriptedFileChooser.h"
#include "tests/support/ScriptedPrompter.h"

#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// The download window over the simulated box (ORIOLE-128K), with its own scenario, box state,
// trace, settings and log in a temporary folder.
class SimulatedWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("QUELLINK_SIM_CONFIG", QFile::encodeName(dir.filePath("scenario.json")));
        qputenv("QUELLINK_SIM_STATE", QFile::encodeName(dir.filePath("state")));
        qputenv("QUELLINK_SIM_TRACE", QFile::encodeName(dir.filePath("trace.txt")));
        QFile scenario(dir.filePath("scenario.json"));
        scenario.open(QIODevice::WriteOnly);
        scenario.write(R"({"latencyUs": 0})");
        scenario.close();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath("settings"));
        ASSERT_TRUE(driver.bind(dir.path(), qEnvironmentVariable("VARNEL_DIST_DIR") + "/libQuellink.so"));
        log.open(dir.filePath("Varnel Log.txt"));
        device.number = 0x0005;
        device.version = 0x0102;
        device.name = "ORIOLE-128K";
        device.sectorSizeKB = 16;
        device.flashSizeKB = 128;
        device.chipId = 0x22;
        device.interFlashManufId = 0x1C;
        device.interFlashDevId = 0x6E;
    }
    void TearDown() override
    {
        window.reset();
        driver.close();
    }

    void open()
    {
        window = std::make_unique<CDownWindow>(bench);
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
    QString file(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }
    void waitForRun()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !gate.isBusy(); }, 30000));
        QCoreApplication::processEvents();
    }
    // The requests sent to the box, as their hex text.
    QStringList requests()
    {
        QFile f(dir.filePath("trace.txt"));
        QStringList out;
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QString &line : QString::fromLatin1(f.readAll()).split('\n', Qt::SkipEmptyParts))
            if (line.startsWith("TX "))
                out << line.mid(3);
        return out;
    }
    QByteArray logText()
    {
        log.flush();
        QFile f(dir.filePath("Varnel Log.txt"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    QTemporaryDir dir;
    LinkDriver driver;
    MessageLog log;
    ScriptedPrompter prompter;
    ScriptedFileChooser files;
    OperationGate gate;
    SettingsStore settings{"Varnel"};
    CurrentDevice device;
    Workbench bench{driver, log, prompter, files, gate, settings, device, "Varnel"};
    std::unique_ptr<CDownWindow> window;
};
