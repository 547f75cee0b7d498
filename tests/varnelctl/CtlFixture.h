#pragma once

#include "tests/equipment/SimulatedBoxEnvironment.h"
#include "link/Exchange.h"
#include "tests/support/RecordLines.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// varnelctl as a test stand runs it: a program folder of its own (copies of the built varnelctl
// and Varnel, whose file carries the catalogue), a runtime folder of its own, and the simulated
// box of this test.
class CtlFixture : public ::testing::Test {
protected:
    struct Ended {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
        QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
    };

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(simulated.isValid());
        QDir().mkpath(dir.filePath("program"));
        QDir().mkpath(runtimeFolder());
        QFile::setPermissions(runtimeFolder(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ASSERT_TRUE(QFile::copy(dist("varnelctl"), ctlPath()));
        ASSERT_TRUE(QFile::copy(dist("Varnel"), dir.filePath("program/Varnel")));
    }

    static QString dist(const QString &name) { return QDir(qEnvironmentVariable("VARNEL_DIST_DIR")).filePath(name); }
    QString ctlPath() const { return dir.filePath("program/varnelctl"); }
    QString runtimeFolder() const { return dir.filePath("runtime"); }

    // `runtime` stands for the login session: another one is another runtime folder.
    QProcessEnvironment environment(const QString &runtime = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.isEmpty() ? runtimeFolder() : runtime);
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("XDG_DATA_HOME", dir.filePath("data"));
        env.insert("VARNEL_DRIVER", dist("libQuellink.so"));
        return env;
    }

    void start(QProcess &process, const QStringList &arguments, const QString &runtime = {}) const
    {
        process.setProcessEnvironment(environment(runtime));
        process.start(ctlPath(), arguments);
    }

    Ended run(const QStringList &arguments, const QString &runtime = {}) const
    {
        QProcess process;
        start(process, arguments, runtime);
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    }

    QByteArray log() const { return readFile(ctlPath() + " Log.txt"); }

    // The run records in Varnel's data folder (its organisation and program name under
    // XDG_DATA_HOME), every line of every day's file.
    QList<QJsonObject> records() const
    {
        return recordsIn(dir.filePath("data/Varnel PC Program of Morwell/Varnel/records"));
    }

    // Nothing reached the box but RUN's question of what it runs.
    void expectOnlyIdentifyRequests() const
    {
        for (const QString &request : simulated.requests())
            EXPECT_EQ(request, "f0 00");
    }

    // Opens the link and asks the box what it runs, as RUN does before a window's first run.
    static void askWhatTheBoxRuns(Exchange &exchange)
    {
        exchange.open();
        exchange.sendRequest(CommandPacket(0xF0));
        ReplyPacket reply;
        exchange.readReply(reply);
    }

    // A file of `size` bytes of a simple pattern.
    QString file(const QString &name, int size) const { return file(name, patternBytes(size)); }

    // A device firmware image of `number` and `version`, `size` bytes with its header.
    QString image(const QString &name, uint16_t number, uint16_t version, int size = 4096) const
    {
        const char header[] = {char(number), char(number >> 8), char(version), char(version >> 8)};
        return file(name, QByteArray(header, 4) + patternBytes(size - 4));
    }

    // A file holding `bytes`.
    QString file(const QString &name, const QByteArray &bytes) const
    {
        writeFile(dir.filePath(name), bytes);
        return dir.filePath(name);
    }

    QTemporaryDir dir;
    SimulatedBoxEnvironment simulated;
};
