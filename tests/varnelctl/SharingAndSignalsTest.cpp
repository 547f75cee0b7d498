#include "tests/varnelctl/CtlFixture.h"

#include "platform/BoxLock.h"
#include "tests/support/ProcessSignals.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTest>

#include <csignal>

// A box of 1 ms an exchange, as over USB, so a run lasts long enough to be met halfway.
class VarnelctlSharing : public CtlFixture {
protected:
    void SetUp() override
    {
        CtlFixture::SetUp();
        ASSERT_TRUE(simulated.setScenario(R"({"latencyUs": 1000})"));
    }

    // Starts a program run of about two seconds and waits until it is under way.
    void startLongRun(QProcess &process)
    {
        start(process, {"program", "--verify", "--json", file("long.bin", 60000)});
        ASSERT_TRUE(process.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
            process.waitForReadyRead(50);
            return processErr(process).contains("%\n");
            },
            30000));
    }

    // The runtime folder of another login session (ssh, cron, sudo, another user's desktop).
    QString otherSession() const
    {
        const QString folder = dir.filePath("runtime-of-another-session");
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return folder;
    }

    QByteArray processErr(QProcess &process)
    {
        err_ += process.readAllStandardError();
        return err_;
    }

    QByteArray err_;
};

// Two programs never use the box at once, whatever session each runs in.
TEST_F(VarnelctlSharing, ASecondProgramIsRefusedWithFiveAndTheHoldersName)
{
    QProcess first;
    startLongRun(first);
    const Ended second = run({"identify", "--json"}, otherSession());
    EXPECT_EQ(second.exitCode, 5);
    EXPECT_TRUE(second.err.contains(
        QStringLiteral("the box is in use by varnelctl (process %1)").arg(first.processId()).toUtf8()))
        << second.err.toStdString();
    EXPECT_EQ(second.json()["result"].toString(), "in-use");
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_EQ(first.exitCode(), 0) << processErr(first).toStdString();

    // Another program's lock, Varnel's as it holds it during an operation.
    // The simulator's one box is named "SIM".
    BoxLock varnel;
    varnel.forBox("SIM");
    ASSERT_TRUE(varnel.tryAcquire());
    const Ended refused = run({"identify"}, otherSession());
    EXPECT_EQ(refused.exitCode, 5);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("the box is in use by %1 (process %2)")
                                         .arg(QCoreApplication::applicationName())
                                         .arg(QCoreApplication::applicationPid())
                                         .toUtf8()))
        << refused.err.toStdString();
    varnel.release();
    EXPECT_EQ(run({"identify"}, otherSession()).exitCode, 0);
}

// SIGINT or SIGTERM stops the run as closing the download window does: the link is closed, the
// run ends as stopped in the log and the result, and the box is free at once. The log names the
// signal, and no chip is called failed or good for it.
TEST_F(VarnelctlSharing, SignalStopsTheRunWith130)
{
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        err_.clear();
        QProcess process;
        startLongRun(process);
        ASSERT_TRUE(catchesSignal(process.processId(), signal));
        ::kill(pid_t(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 130);
        const QJsonObject result = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
        EXPECT_EQ(result["result"].toString(), "stopped");
        EXPECT_TRUE(log().contains(QStringLiteral("\t +  Stopped: varnelctl received SIG%1!\r\n")
                                       .arg(signal == SIGINT ? "INT" : "TERM")
                                       .toUtf8()));
        EXPECT_TRUE(log().endsWith("\t ->  Exit Download!\r\n"));
        EXPECT_EQ(simulated.traceLines().last(), "CLOSE");
        ASSERT_FALSE(records().isEmpty());
        EXPECT_EQ(records().last()["ending"].toString(), "stopped");
        EXPECT_EQ(result["ending"].toString(), "stopped");
        for (const QJsonValue socket : result["sockets"].toArray())
            EXPECT_EQ(socket["result"].toString(), "unfinished");
        for (const QJsonValue status : result["statuses"].toArray())
            EXPECT_TRUE(status.toString().endsWith("  → stopped")) << status.toString().toStdString();
        EXPECT_EQ(run({"identify"}).exitCode, 0);
    }
}

// A varnelctl killed outright still names itself in the lock's file, but the kernel let go of its
// lock: the next program takes the box.
TEST_F(VarnelctlSharing, AKilledHoldersLockIsTakenOver)
{
    QProcess process;
    startLongRun(process);
    const qint64 killed = process.processId();
    ::kill(pid_t(killed), SIGKILL);
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    BoxLock simulated;
    simulated.forBox("SIM");
    EXPECT_EQ(readFile(simulated.fileName()), QByteArray::number(killed) + "\nvarnelctl\n");
    const Ended next = run({"identify"});
    EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
}
