#include "tests/support/ProcessSignals.h"
#include "tests/shell/ShellFixture.h"

#include "tests/support/Readable.h"
#include "tests/support/TestFiles.h"
#include "platform/SettingsStore.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "platform/SingleInstance.h"

#include <csignal>

namespace {
int stored(const char *section, const char *key)
{
    return SettingsStore("Varnel").readInt(section, key, -999);
}
} // namespace

using MainWindow = ShellFixture;

TEST_F(MainWindow, FirstStartOpensAtTheOriginWithTheFirstImageSelected)
{
    addImage("b.bin", 0x0005, 0x0103, 64);
    CVarnelDlg &w = open();
    ASSERT_TRUE(initialised);
    EXPECT_EQ(w.pos(), QPoint(0, 0));
    EXPECT_EQ(w.windowTitle(), "Varnel — simulated box");
    EXPECT_EQ(control<QComboBox>(VarnelDlgId::DeviceSelection)->currentText(), "b");
    EXPECT_EQ(control<QLabel>(VarnelDlgId::FirstLine)->text(), " Device < b.bin > is selected!");
    EXPECT_EQ(control<QLabel>(VarnelDlgId::SecondLine)->text(), " [ORIOLE-128K] - Version 1.03");
    EXPECT_EQ(control<QLabel>(VarnelDlgId::LoadedBytes)->text(), "0/0[byte]");
    EXPECT_EQ(control<QPushButton>(VarnelDlgId::Run)->text(), "RUN");
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_F(MainWindow, WithTheUsbDriverTheCaptionIsThePlainName)
{
    CVarnelDlg &w = open(dist("usb/libQuellink.so"));
    ASSERT_TRUE(initialised);
    EXPECT_EQ(w.windowTitle(), "Varnel");
}

TEST_F(MainWindow, ClosingStoresTheNormalRectangleAndTheSelectionForTheNextStart)
{
    addImage("a.bin", 0x0005, 0x0103, 64);
    addImage("c.bin", 0x0006, 0x0102, 64);
    CVarnelDlg &w = open();
    w.move(40, 30);
    const QRect normal = w.frameGeometry();
    control<QComboBox>(VarnelDlgId::DeviceSelection)->setCurrentIndex(1);
    w.showMaximized();
    QCoreApplication::processEvents();
    w.close();
    EXPECT_EQ(stored("Initialization", "HorizPos"), normal.left());
    EXPECT_EQ(stored("Initialization", "VertPos"), normal.top());
    EXPECT_EQ(stored("Initialization", "Width"), normal.width());
    EXPECT_EQ(stored("Initialization", "Height"), normal.height());
    EXPECT_EQ(stored("PreviousSetValue", "SelectedDev"), 1);

    CVarnelDlg &again = open();
    EXPECT_EQ(again.pos(), QPoint(40, 30));
    EXPECT_EQ(control<QComboBox>(VarnelDlgId::DeviceSelection)->currentIndex(), 1);
}

// A position saved on a monitor that is gone opens the window on the screen there is.
TEST_F(MainWindow, PositionOffEveryScreenOpensOnTheScreenAndFitsIt)
{
    addImage("a.bin", 0x0005, 0x0103, 64);
    for (const QPoint saved : {QPoint(3000, 200), QPoint(-2000, 100), QPoint(200, 5000), QPoint(-20, -300)}) {
        SettingsStore("Varnel").writeInt("Initialization", "HorizPos", saved.x());
        SettingsStore("Varnel").writeInt("Initialization", "VertPos", saved.y());
        CVarnelDlg &w = open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_TRUE(screen.contains(w.frameGeometry())) << saved.x() << "," << saved.y();
        EXPECT_TRUE(fitsOperatorScreen(&w)) << w.width() << "x" << w.height();
        window.reset();
    }
}

TEST_F(MainWindow, StoredSelectionOfMinusOneSelectsTheFirstAndOneBeyondSelectsNothing)
{
    addImage("a.bin", 0x0005, 0x0103, 64);
    SettingsStore("Varnel").writeInt("PreviousSetValue", "SelectedDev", -1);
    open();
    EXPECT_EQ(control<QComboBox>(VarnelDlgId::DeviceSelection)->currentIndex(), 0);
    window.reset();
    SettingsStore("Varnel").writeInt("PreviousSetValue", "SelectedDev", 5);
    open();
    EXPECT_EQ(control<QComboBox>(VarnelDlgId::DeviceSelection)->currentIndex(), -1);
    EXPECT_EQ(control<QLabel>(VarnelDlgId::FirstLine)->text(), " Device <  > can't select!");
}

// The list is sorted by name, and the selection comes back by name when a file added since
// moves the stored index onto another image.
TEST_F(MainWindow, SelectionIsRestoredByNameWhenAnAddedImageMovesIt)
{
    addImage("c.bin", 0x0005, 0x0103, 64);
    addImage("B.bin", 0x0006, 0x0102, 64);
    open();
    auto *combo = control<QComboBox>(VarnelDlgId::DeviceSelection);
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), "B");
    combo->setCurrentIndex(1);
    window->close();
    EXPECT_EQ(stored("PreviousSetValue", "SelectedDev"), 1);
    EXPECT_EQ(SettingsStore("Varnel").readString("PreviousSetValue", "SelectedDevName", ""), "c.bin");

    addImage("a.bin", 0x0005, 0x0103, 64);
    open();
    EXPECT_EQ(control<QComboBox>(VarnelDlgId::DeviceSelection)->currentIndex(), 2);
    EXPECT_EQ(control<QComboBox>(VarnelDlgId::DeviceSelection)->currentText(), "c");
    EXPECT_EQ(control<QLabel>(VarnelDlgId::FirstLine)->text(), " Device < c.bin > is selected!");
}

TEST_F(MainWindow, EscNeverClosesAndEnterOrSpaceOutsideRunDoNothing)
{
    addImage("a.bin", 0x0005, 0x0103, 64);
    CVarnelDlg &w = open();
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    for (QWidget *target : {static_cast<QWidget *>(&w), control<QWidget>(VarnelDlgId::DeviceSelection)})
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyClick(target, key);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(trace(), QByteArray());
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_F(MainWindow, MissingDriverNamesTheFileAndEndsTheWindow)
{
    open(dir.filePath("nowhere/libQuellink.so"));
    EXPECT_FALSE(initialised);
    ASSERT_FALSE(prompter.shown().isEmpty());
    EXPECT_EQ(prompter.shown().first().text, dir.filePath("nowhere/libQuellink.so") + " 파일 로딩 실패!");
    EXPECT_EQ(prompter.shown().first().caption, "Error");
}

TEST_F(MainWindow, LogIsEmptiedAtEachStart)
{
    addImage("a.bin", 0x0005, 0x0103, 64);
    open();
    window.reset();
    const QByteArray first = log();
    EXPECT_TRUE(first.startsWith("First file name is a.bin\r\n"));
    open();
    window.reset();
    EXPECT_EQ(log(), first);
}

TEST_F(MainWindow, CurrentDeviceInformationTellsTheSelectedDevice)
{
    addImage("a.bin", 0x0006, 0x0102, 64);
    open();
    findControl<QAction>(window.get(), VarnelDlgId::CurrentDeviceInformation)->trigger();
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(prompter.shown().first().caption, "Information");
    EXPECT_EQ(prompter.shown().first().text,
              "Current Device Name = ORIOLE-512K\r\n\r\nCurrent Device Number = 0x0006\r\n\r\n"
              "Current Device Version = 1.02\r\n\r\nCurrent Device Sector Size = 64[KB]\r\n\r\n"
              "Current Device Flash Size = 512[KB]\r\n");
}

// Two real processes: the second Varnel ends silently and asks the first to alert its window.
TEST_F(MainWindow, SecondInstanceEndsSilentlyAndAlertsTheFirst)
{
    const QByteArray runtime = dir.filePath("runtime").toUtf8();
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime);
    SingleInstance first("Varnel");
    ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
    QSignalSpy alerts(&first, &SingleInstance::alertRequested);

    QProcess second;
    second.start(programPath(), {});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts.size() == 1; }));
    EXPECT_EQ(alerts.first().first().toString(), "Varnel");
    EXPECT_FALSE(QFile::exists(programPath() + " Log.txt"));
    qputenv("XDG_RUNTIME_DIR", previous);
}

// A real Varnel of this test's program folder, with its runtime and settings folders.
class VarnelProcess : public ShellFixture {
protected:
    void start(QProcess &varnel, const QStringList &arguments = {})
    {
        const QString runtime = dir.filePath("runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("VARNEL_DRIVER", dist("libQuellink.so"));
        varnel.setProcessEnvironment(env);
        varnel.start(programPath(), arguments);
    }

    QString settingsFile() const { return dir.filePath("config/Varnel PC Program of Morwell/Varnel.conf"); }
};

// What it logs reaches the disk while it runs, so SIGKILL leaves the log behind; SIGTERM, SIGINT
// and SIGHUP end it through its closing path, with status 0 and its settings saved.
TEST_F(VarnelProcess, KilledVarnelKeepsItsLogAndTerminatedVarnelClosesAsTheCloseBoxDoes)
{
    addImage("a.bin", 0x0005, 0x0103, 64);
    for (int signal : {SIGKILL, SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        QFile::remove(settingsFile());
        QProcess varnel;
        start(varnel);
        ASSERT_TRUE(varnel.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([&] { return catchesSignal(varnel.processId(), SIGTERM); }, 20000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return log().startsWith("First file name is a.bin\r\n"); }, 20000));
        ::kill(pid_t(varnel.processId()), signal);
        ASSERT_TRUE(varnel.waitForFinished(20000));
        EXPECT_TRUE(log().startsWith("First file name is a.bin\r\n"));
        if (signal == SIGKILL) {
            EXPECT_EQ(varnel.exitStatus(), QProcess::CrashExit);
            continue;
        }
        EXPECT_EQ(varnel.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(varnel.exitCode(), 0);
        const QSettings saved(settingsFile(), QSettings::IniFormat);
        EXPECT_EQ(saved.value("PreviousSetValue/SelectedDev").toInt(), 0);
        EXPECT_TRUE(saved.contains("Initialization/VertPos"));
    }
}

// "Varnel JOB" opens the job as Open Job does: its image selected, the box asked, its window open.
TEST_F(VarnelProcess, AJobGivenOnTheCommandLineOpensAtStart)
{
    setScenario(R"({"latencyUs": 0, "firmware": {"device": 5, "version": 259, "size": 4096}})");
    addImage("a.bin", 0x0005, 0x0103, 64);
    const QString job = addJob(0x0005, 0x0103);
    QProcess varnel;
    start(varnel, {job});
    ASSERT_TRUE(varnel.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return catchesSignal(varnel.processId(), SIGTERM); }, 20000));
    const QByteArray selected = "Binary File < " + dir.filePath("job/device.img").toUtf8() + " > Selected!";
    ASSERT_TRUE(QTest::qWaitFor([&] { return log().contains(selected) && trace().contains("TX f0 00"); }, 20000))
        << log().toStdString();
    ::kill(pid_t(varnel.processId()), SIGTERM);
    ASSERT_TRUE(varnel.waitForFinished(20000));
    EXPECT_EQ(varnel.exitCode(), 0);
    // The job's image is no selection to come back to.
    const QSettings saved(settingsFile(), QSettings::IniFormat);
    EXPECT_EQ(saved.value("PreviousSetValue/SelectedDevName").toString(), "a.bin");
}

// Start-up shows its message boxes before the main window: here the Device folder is missing, so
// the scan and then the selection fail. A signal dismisses the box showing and those after it,
// and Varnel ends through its closing path, with status 0 and its settings saved.
TEST_F(VarnelProcess, TerminationDuringAStartUpMessageBoxClosesAsTheCloseBoxDoes)
{
    ASSERT_TRUE(QDir(dir.filePath("program/Device")).removeRecursively());
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        QFile::remove(settingsFile());
        QFile::remove(programPath() + " Log.txt");
        QProcess varnel;
        start(varnel);
        ASSERT_TRUE(varnel.waitForStarted());
        // Logged just before the scan's message box shows.
        ASSERT_TRUE(QTest::qWaitFor([&] { return log().contains("Invalid file handle. Error is 2\r\n"); }, 20000));
        QTest::qWait(300);
        ::kill(pid_t(varnel.processId()), signal);
        ASSERT_TRUE(varnel.waitForFinished(20000));
        EXPECT_EQ(varnel.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(varnel.exitCode(), 0);
        const QSettings saved(settingsFile(), QSettings::IniFormat);
        EXPECT_EQ(saved.value("PreviousSetValue/SelectedDev").toInt(), -1);
        EXPECT_TRUE(saved.contains("Initialization/VertPos"));
    }
}

// The box's own flash takes images larger than any target chip's flash, and without a catalogue
// an image still selects, under the name of a failed look-up.
TEST_F(MainWindow, WithoutACatalogueALargeImageStillSelectsAsNotRegistered)
{
    addImage("big.bin", 0x0005, 0x0103, 600 * 1024);
    QFile program(programPath());
    ASSERT_TRUE(program.open(QIODevice::WriteOnly | QIODevice::Truncate));
    program.write("a program file without its blocks");
    program.close();
    open();
    EXPECT_EQ(prompter.texts(), QStringList({"FindResource Error!(IDR_DEV_VER)", "Load Device List Fail!"}));
    EXPECT_EQ(control<QLabel>(VarnelDlgId::FirstLine)->text(), " Device < big.bin > is selected!");
    EXPECT_EQ(control<QLabel>(VarnelDlgId::SecondLine)->text(), " [Not Registered!] - Version 1.03");
}

// Whatever a killed instance left in its lock file, nothing holds the lock: the next Varnel is
// the first. A live instance still holds it.
TEST_F(MainWindow, ALockFileLeftByAKilledInstanceKeepsNoVarnelFromStarting)
{
    for (const QByteArray &left : {QByteArray(), QByteArray("4242\nVarnel\nother-host\n"), QByteArray("\xff\x00")}) {
        writeFile(dir.filePath("Varnel.lock"), left);
        SingleInstance next("Varnel", dir.path());
        EXPECT_EQ(next.claim(), SingleInstance::Claim::First) << left.toHex().toStdString();
        SingleInstance second("Varnel", dir.path());
        EXPECT_EQ(second.claim(), SingleInstance::Claim::Taken);
    }
}

// With neither a usable runtime nor temporary folder the lock can't be made: that is a failure to
// report, not a second instance to end silently for.
TEST_F(MainWindow, UnusableLockFolderIsAFailureThatNamesTheLock)
{
    QFile blocker(dir.filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    SingleInstance instance("Varnel", dir.filePath("not-a-folder/sub"));
    EXPECT_EQ(instance.claim(), SingleInstance::Claim::Failed);
    EXPECT_TRUE(instance.failureText().startsWith("Varnel can't start: its single-instance lock can't be created."));
    EXPECT_TRUE(instance.failureText().contains("Varnel.lock"));
}

// A log that can't be created is reported once, naming its path, and Varnel runs on.
TEST_F(MainWindow, UncreatableLogIsReportedOnceAndTheWindowRunsOn)
{
    addImage("a.bin", 0x0005, 0x0103, 64);
    QDir().mkpath(programPath() + " Log.txt");
    open();
    EXPECT_TRUE(initialised);
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_TRUE(prompter.shown().first().text.contains(programPath() + " Log.txt"));
    EXPECT_EQ(control<QLabel>(VarnelDlgId::FirstLine)->text(), " Device < a.bin > is selected!");
}

// A line database that can't be used as set is told once, at start, and the window runs on: the
// records wait on this PC.
TEST_F(MainWindow, ARecordsDatabaseSettingThatCantWorkIsToldOnceAtStart)
{
    addImage("a.bin", 0x0005, 0x0103, 64);
    qputenv("VARNEL_RECORDS_DB", "host=/nowhere dbname=line password=secret");
    open();
    qunsetenv("VARNEL_RECORDS_DB");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompter.shown().isEmpty(); }, 10000));
    QTest::qWait(200);
    ASSERT_EQ(prompter.shown().size(), 1);
    const QString told = prompter.shown().first().text;
    EXPECT_TRUE(told.startsWith("Run records can't be shipped to the line database: the records database setting "
                                "holds a password."))
        << told.toStdString();
    EXPECT_FALSE(told.contains("secret"));
    EXPECT_EQ(prompter.shown().first().caption, "Varnel");
    EXPECT_EQ(control<QLabel>(VarnelDlgId::FirstLine)->text(), " Device < a.bin > is selected!");
}
