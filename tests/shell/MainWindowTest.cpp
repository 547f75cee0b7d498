#include "ShellFixture.h"

#include "SettingsStore.h"

#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "SingleInstance.h"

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
    EXPECT_EQ(w.windowTitle(), "Varnel");
    EXPECT_EQ(control<QComboBox>(1005)->currentText(), "b");
    EXPECT_EQ(control<QLabel>(1006)->text(), " Device < b.bin > is selected!");
    EXPECT_EQ(control<QLabel>(1007)->text(), " [ORIOLE-128K] - Version 1.03");
    EXPECT_EQ(control<QLabel>(1009)->text(), "0/0[byte]");
    EXPECT_EQ(control<QPushButton>(1003)->text(), "RUN");
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_F(MainWindow, ClosingStoresTheNormalRectangleAndTheSelectionForTheNextStart)
{
    addImage("a.bin", 0x0005, 0x0103, 64);
    addImage("c.bin", 0x0006, 0x0102, 64);
    CVarnelDlg &w = open();
    w.move(40, 30);
    const QRect normal = w.frameGeometry();
    control<QComboBox>(1005)->setCurrentIndex(1);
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
    EXPECT_EQ(control<QComboBox>(1005)->currentIndex(), 1);
}

TEST_F(MainWindow, StoredSelectionOfMinusOneSelectsTheFirstAndOneBeyondSelectsNothing)
{
    addImage("a.bin", 0x0005, 0x0103, 64);
    SettingsStore("Varnel").writeInt("PreviousSetValue", "SelectedDev", -1);
    open();
    EXPECT_EQ(control<QComboBox>(1005)->currentIndex(), 0);
    window.reset();
    SettingsStore("Varnel").writeInt("PreviousSetValue", "SelectedDev", 5);
    open();
    EXPECT_EQ(control<QComboBox>(1005)->currentIndex(), -1);
    EXPECT_EQ(control<QLabel>(1006)->text(), " Device <  > can't select!");
}

TEST_F(MainWindow, EscNeverClosesAndEnterOrSpaceNeverPressesRun)
{
    addImage("a.bin", 0x0005, 0x0103, 64);
    CVarnelDlg &w = open();
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    auto *run = control<QPushButton>(1003);
    run->setFocus();
    QTest::keyClick(run, Qt::Key_Space);
    QTest::keyClick(run, Qt::Key_Return);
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
    window->findChild<QAction *>("32779")->trigger();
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
    ASSERT_TRUE(first.claim());
    QSignalSpy alerts(&first, &SingleInstance::alertRequested);

    QProcess second;
    second.start(programPath(), {});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    QTRY_COMPARE(alerts.size(), 1);
    EXPECT_EQ(alerts.first().first().toString(), "Varnel");
    EXPECT_FALSE(QFile::exists(programPath() + " Log.txt"));
    qputenv("XDG_RUNTIME_DIR", previous);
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
    EXPECT_EQ(control<QLabel>(1006)->text(), " Device < a.bin > is selected!");
}
