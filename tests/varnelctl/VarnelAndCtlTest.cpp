/*
 * These tests run the real varnelctl program beside the Varnel window against the simulated box,
 * and check both directions of the lock on the box. When varnelctl holds the box, Varnel's Run
 * shows a refusal naming varnelctl and its process id, and it sends nothing to the box. When
 * Varnel holds the box, varnelctl exits with status 5 and prints the same refusal naming this test
 * process. Each test then checks that the other side succeeds once the holder lets go.
 */
#include "tests/shell/ShellFixture.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Varnel and varnelctl on one box, each in a login session of its own (varnelctl as from ssh or
// cron): whichever uses the box first keeps the other out until it is done.
class VarnelAndCtl : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // startCtl runs varnelctl from this copy inside the fixture's folder.
        ASSERT_TRUE(QFile::copy(dist("varnelctl"), dir.filePath("program/varnelctl")));
        setScenario(R"({"latencyUs": 1000})");
        // Closes a device window that opens modally.
        watchModalDialogs([](QDialog *modal) { modal->reject(); });
    }

    void startCtl(QProcess &process, const QStringList &arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VARNEL_DRIVER", dist("libQuellink.so"));
        env.insert("XDG_DATA_HOME", dir.filePath("data"));
        const QString runtime = dir.filePath("ctl-runtime");
        // A runtime folder of its own stands for varnelctl's separate login session, and the XDG
        // base directory rules want that folder usable only by its owner.
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert("XDG_RUNTIME_DIR", runtime);
        process.setProcessEnvironment(env);
        process.start(dir.filePath("program/varnelctl"), arguments);
        // A failing ASSERT here returns only from this helper, not from the calling test.
        ASSERT_TRUE(process.waitForStarted());
    }

    QString refusalText(const QString &program, qint64 pid) const
    {
        // Both programs must print this exact wording, so one builder serves the checks on either
        // side.
        return QStringLiteral("the box is in use by %1 (process %2)").arg(program).arg(pid);
    }

    // varnelctl identify's exit status and standard error.
    std::pair<int, QByteArray> identify()
    {
        QProcess ctl;
        startCtl(ctl, {"identify"});
        // This is EXPECT rather than ASSERT because gtest's ASSERT cannot be used in a function
        // that returns a value, so the exit code is read even after a timeout.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ctl.state() == QProcess::NotRunning; }, 30000));
        return {ctl.exitCode(), ctl.readAllStandardError()};
    }
};

TEST_F(VarnelAndCtl, VarnelRefusesRunWithAMessageWhileVarnelctlHoldsTheBox)
{
    addImage("ORIOLE.bin", 0x0005, 0x0102, 64);
    open();
    QFile data(dir.filePath("long.bin"));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    // A data file this long keeps varnelctl busy programming while Varnel tries Run.
    data.write(QByteArray(60000, '\x5a'));
    data.close();

    QProcess ctl;
    startCtl(ctl, {"program", "--verify", data.fileName()});
    QByteArray err;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
        // Each read returns only the bytes that are new, so they are gathered until a progress
        // line ending in "%" shows that varnelctl holds the box.
        err += ctl.readAllStandardError();
        return err.contains("%\n");
        },
        30000));
    // Only requests made after this count are inspected, so the box traffic from varnelctl itself
    // is left out.
    const qsizetype sent = simulated.requests().size();
    control<QPushButton>(VarnelDlgId::Run)->click();
    ASSERT_TRUE(runAnswered());
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(prompter.shown()[0].text, refusalText("varnelctl", ctl.processId()));
    EXPECT_EQ(prompter.shown()[0].caption, "Varnel");
    // The refusal must leave Varnel's gate idle, with no run left pending.
    EXPECT_FALSE(window->session().gate.isBusy());
    ASSERT_TRUE(ctl.waitForFinished(60000));
    EXPECT_EQ(ctl.exitCode(), 0);
    EXPECT_FALSE(simulated.requests().mid(sent).contains("f0 00")) << "Varnel asked nothing of the box";

    // Once varnelctl has finished, the same Run goes through with no prompt and reaches the box.
    prompter.clear();
    control<QPushButton>(VarnelDlgId::Run)->click();
    ASSERT_TRUE(runAnswered());
    EXPECT_TRUE(prompter.shown().isEmpty());
    EXPECT_TRUE(simulated.requests().mid(sent).contains("f0 00"));
}

TEST_F(VarnelAndCtl, VarnelctlEndsWithFiveWhileVarnelLoadsTheBox)
{
    addImage("ORIOLE.bin", 0x0005, 0x0103, 65536);
    open();
    // The next prompt Run shows is answered Yes, so the load goes ahead.
    prompter.answerNext(Prompter::Answer::Yes);
    control<QPushButton>(VarnelDlgId::Run)->click();
    ASSERT_TRUE(runAnswered());
    ASSERT_TRUE(window->session().gate.isBusy()) << "the loading runs";

    QProcess ctl;
    startCtl(ctl, {"identify"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return ctl.state() == QProcess::NotRunning; }, 30000));
    // Varnel runs inside this test process, so the refusal names the test's own application name
    // and process id.
    EXPECT_EQ(ctl.exitCode(), 5);
    EXPECT_TRUE(ctl.readAllStandardError().contains(
        refusalText(QCoreApplication::applicationName(), QCoreApplication::applicationPid()).toUtf8()));
    // varnelctl may use the box only after the load ends and the gate is free.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->session().gate.isBusy(); }, 60000));

    QProcess after;
    startCtl(after, {"identify"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return after.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(after.exitCode(), 0);
    // This line is built from the image added above: device 0x0005 and firmware 0x0103, shown as
    // 1.03.
    EXPECT_EQ(after.readAllStandardOutput(), "Box SIM: device 0x0005 ORIOLE-128K, firmware 1.03 (simulated box)\n");
}

// RUN leaves the box open for the device window, and whoever has the box open holds it: varnelctl
// is refused until the window closes the box.
TEST_F(VarnelAndCtl, TheBoxRunLeftOpenIsVarnelsUntilItIsClosed)
{
    addImage("ORIOLE.bin", 0x0005, 0x0102, 64);
    open();
    // The watcher would otherwise reject the device window at once, before the probe can catch it
    // open.
    modalWatcher->stop();
    std::pair<int, QByteArray> whileOpen;
    // The window opens once RUN's worker has its answer.
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            // The timer stops first because identify spins the event loop, and the timer would
            // otherwise fire again inside it.
            probe.stop();
            whileOpen = identify();
            modal->close();
        }
    });
    probe.start(10);
    control<QPushButton>(VarnelDlgId::Run)->click();
    ASSERT_TRUE(runAnswered());
    ASSERT_TRUE(prompter.shown().isEmpty());

    EXPECT_EQ(whileOpen.first, 5);
    EXPECT_TRUE(whileOpen.second.contains(
        refusalText(QCoreApplication::applicationName(), QCoreApplication::applicationPid()).toUtf8()))
        << whileOpen.second.toStdString();
    // After the window has closed the box, the same identify succeeds.
    EXPECT_EQ(identify().first, 0);
}
