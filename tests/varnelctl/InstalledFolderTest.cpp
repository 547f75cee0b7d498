#include "platform/InstallForm.h"
#include "tests/support/ProcessSignals.h"
#include "tests/varnelctl/CtlFixture.h"

#include <QTest>

#include <csignal>

// The programs in a folder installed for all users (a package's marker beside them), started from
// another working folder, as a desktop launcher or a shell on the line PC starts them: the folder
// is never written, and the logs go to the user's data folder beside the records.
class InstalledFolder : public CtlFixture {
protected:
    void SetUp() override
    {
        CtlFixture::SetUp();
        writeFile(dir.filePath(QStringLiteral("program/") + kPackageManagedMarker), {});
        image("program/Device/oriole.bin", 0x0005, 0x0102);
        QDir().mkpath(dir.filePath("elsewhere"));
        installed = programFiles();
    }

    QStringList programFiles() const { return QDir(dir.filePath("program")).entryList(QDir::Files); }
    QString userFile(const QString &name) const
    {
        return dir.filePath("data/Varnel PC Program of Morwell/Varnel/" + name);
    }

    QStringList installed;
};

TEST_F(InstalledFolder, VarnelctlLogsIntoTheUsersDataFolder)
{
    QProcess process;
    process.setWorkingDirectory(dir.filePath("elsewhere"));
    start(process, {"identify"});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    EXPECT_TRUE(process.readAllStandardError().isEmpty());
    EXPECT_TRUE(readFile(userFile("varnelctl Log.txt")).contains("Get Device Name & Version"));
    EXPECT_EQ(programFiles(), installed);
    EXPECT_TRUE(QDir(dir.filePath("elsewhere")).isEmpty());
}

TEST_F(InstalledFolder, VarnelStartsWithoutAWarningAndLogsIntoTheUsersDataFolder)
{
    QProcess varnel;
    QProcessEnvironment env = environment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    varnel.setProcessEnvironment(env);
    varnel.setWorkingDirectory(dir.filePath("elsewhere"));
    varnel.start(dir.filePath("program/Varnel"));
    ASSERT_TRUE(varnel.waitForStarted());
    // A log that can't be created is warned of; one in the user's folder was created.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFile::exists(userFile("Varnel Log.txt")) && catchesSignal(varnel.processId(), SIGTERM); },
        20000));
    QTest::qWait(500);
    ::kill(pid_t(varnel.processId()), SIGTERM);
    ASSERT_TRUE(varnel.waitForFinished(20000));
    EXPECT_EQ(varnel.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(varnel.exitCode(), 0);
    EXPECT_EQ(programFiles(), installed);
    EXPECT_TRUE(QDir(dir.filePath("elsewhere")).isEmpty());
}
