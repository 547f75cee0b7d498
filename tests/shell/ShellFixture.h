#pragma once

#include "shell/ui/CVarnelDlg.h"
#include "tests/equipment/SimulatedBoxEnvironment.h"
#include "shell/ui/VarnelDlgIds.h"
#include "kit/ControlId.h"
#include "tests/support/ScriptedFileChooser.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/TestFiles.h"
#include "jobs/JobFile.h"
#include "jobs/JobMaking.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

// A program folder of its own (a copy of the built Varnel with its blocks, a Device folder),
// settings in a temporary folder, and the box simulator with a scenario, state and trace of
// this test.
class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath("settings"));
        QDir().mkpath(dir.filePath("program/Device"));
        ASSERT_TRUE(QFile::copy(dist("Varnel"), programPath()));
        ASSERT_TRUE(simulated.isValid());
    }

    void TearDown() override
    {
        modalWatcher.reset();
        window.reset();
    }

    // Every 5 ms, hands the modal dialog open, if any, to `seen`: how a test notes and closes the
    // device windows that RUN opens modally.
    void watchModalDialogs(std::function<void(QDialog *)> seen)
    {
        modalWatcher = std::make_unique<QTimer>();
        modalWatcher->setInterval(5);
        QObject::connect(modalWatcher.get(), &QTimer::timeout, [seen = std::move(seen)] {
            if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                seen(modal);
        });
        modalWatcher->start();
    }

    static QString dist(const QString &name) { return QDir(qEnvironmentVariable("VARNEL_DIST_DIR")).filePath(name); }
    QString programPath() const { return dir.filePath("program/Varnel"); }

    void setScenario(const QByteArray &json) { ASSERT_TRUE(simulated.setScenario(json)); }

    // An image whose header is `number`, `version`; the body is a simple byte pattern.
    void addImage(const QString &name, uint16_t number, uint16_t version, int size)
    {
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 7 + 3);
        const uint8_t header[] = {uint8_t(number), uint8_t(number >> 8), uint8_t(version), uint8_t(version >> 8)};
        for (int i = 0; i < 4 && i < size; ++i)
            bytes[i] = char(header[i]);
        QFile file(dir.filePath("program/Device/" + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A job folder "job" in the test's folder: the image "device.img" (its header `number`,
    // `version`) and "app.bin" at sector 1; the job file's path.
    QString addJob(uint16_t number, uint16_t version, std::optional<QString> box = std::nullopt)
    {
        QDir().mkpath(dir.filePath("job"));
        const uint8_t header[] = {uint8_t(number), uint8_t(number >> 8), uint8_t(version), uint8_t(version >> 8)};
        writeFile(dir.filePath("job/device.img"),
                  QByteArray(reinterpret_cast<const char *>(header), 4) + patternBytes(60));
        writeFile(dir.filePath("job/app.bin"), patternBytes(3000));
        const QString path = dir.filePath("job/line.job");
        auto made = makeJob({path,
                             QStringLiteral("Line A"),
                             dir.filePath("job/device.img"),
                             {{dir.filePath("job/app.bin"), 1}},
                             RunOptions{},
                             false,
                             box});
        EXPECT_TRUE(std::holds_alternative<Job>(made));
        EXPECT_EQ(writeJob(path, std::get<Job>(made)), std::nullopt);
        return path;
    }

    CVarnelDlg &open(const QString &driver = dist("libQuellink.so"))
    {
        window = std::make_unique<CVarnelDlg>(CVarnelDlg::Services{ProgramPaths::fromProgramPath(programPath()),
                                                                   prompter, files, driver, dir.filePath("records")});
        initialised = window->initialise();
        window->show();
        return *window;
    }

    QByteArray log()
    {
        if (window)
            window->session().log.flush();
        QFile file(programPath() + " Log.txt");
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    QByteArray trace()
    {
        QFile file(simulated.filePath("trace.txt"));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    template <class W>
    W *control(VarnelDlgId id)
    {
        return findControl<W>(window.get(), id);
    }

    // RUN asks the box on a worker: its answer is in once the gate opens again (the device window
    // has come and gone, or nothing follows) or a loading has begun (RUN disabled).
    bool runAnswered()
    {
        return QTest::qWaitFor(
            [&] { return !window->session().gate.isBusy() || !control<QPushButton>(VarnelDlgId::Run)->isEnabled(); },
            20000);
    }

    QTemporaryDir dir;
    SimulatedBoxEnvironment simulated;
    ScriptedPrompter prompter;
    ScriptedFileChooser files;
    std::unique_ptr<CVarnelDlg> window;
    std::unique_ptr<QTimer> modalWatcher;
    bool initialised = false;
};
