/*
 * Runs the editor's hand-back path against real built programs. SetUp copies Varnel, Rostane and
 * libQuellink.so from the folder named by VARNEL_DIST_DIR into a work folder, points
 * XDG_CONFIG_HOME and XDG_RUNTIME_DIR into the temporary folder and makes the work folder current;
 * TearDown undoes all three and stops the Varnel a test started if it is still alive. The tests
 * check that exitProcessing removes Rostane and starts the Varnel beside it, whose log file shows
 * it came up, with the program file changed only in its catalogue block.
 */
#include "catalogue-editor/ui/CRostaneDlg.h"
#include "catalogue-editor/ui/RostaneDlgIds.h"
#include "catalogue-editor/CatalogueFile.h"
#include "tests/equipment/SimulatedBoxEnvironment.h"
#include "catalogue/DeviceCatalogue.h"
#include "catalogue-editor/ExitProcessing.h"
#include "platform/ProgramBlocks.h"
#include "kit/ControlId.h"
#include "kit/ReportList.h"
#include "tests/support/ProcessSignals.h"
#include "tests/support/RunningProcess.h"
#include "tests/support/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {
// With VARNEL_DIST_DIR unset, names resolve against the current folder.
QString dist(const QString &name)
{
    return QDir(qEnvironmentVariable("VARNEL_DIST_DIR")).filePath(name);
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

bool alive(qint64 pid)
{
    // Signal 0 is never delivered; kill only reports whether a process with that id exists and may
    // be signalled.
    return ::kill(pid_t(pid), 0) == 0;
}
} // namespace

// A folder holding a built Varnel, the simulator and a copy of Rostane, made the working folder;
// settings, the instance lock and the simulator's files of a Varnel started from it stay in the
// temporary folder too.
class HandBackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(folder()));
        ASSERT_TRUE(QDir().mkpath(dir.filePath("runtime")));
        // Owner-only access, the mode the XDG base directory rules require of a runtime folder.
        QFile::setPermissions(dir.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (const char *name : {"Varnel", "Rostane", "libQuellink.so"})
            ASSERT_TRUE(QFile::copy(dist(name), QDir(folder()).filePath(name))) << name;
        for (const auto &[name, value] : std::initializer_list<std::pair<const char *, QString>>{
                 {"XDG_CONFIG_HOME", dir.filePath("config")}, {"XDG_RUNTIME_DIR", dir.filePath("runtime")}}) {
            // Records whether each variable was set, so TearDown can unset the ones that were not
            // rather than leave them empty.
            saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qputenv(name, value.toUtf8());
        }
        previousFolder = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(folder()));
    }

    void TearDown() override
    {
        // The started > 0 test matters: kill with pid 0 would signal the whole process group, the
        // test runner included.
        if (started > 0 && alive(started))
            ::kill(pid_t(started), SIGTERM);
        QDir::setCurrent(previousFolder);
        for (const Saved &s : saved) {
            if (s.wasSet)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }

    QString folder() const { return dir.filePath("work"); }
    QString inFolder(const QString &name) const { return QDir(folder()).filePath(name); }

    struct Saved {
        const char *name;
        QByteArray value;
        bool wasSet;
    };
    QTemporaryDir dir;
    SimulatedBoxEnvironment simulated{"{}"};
    QList<Saved> saved;
    QString previousFolder;
    // Pid of the Varnel a test started; 0 when none was.
    qint64 started = 0;
};

TEST_F(HandBackTest, EditedCatalogueIsWrittenThenRostaneIsRemovedAndVarnelStarts)
{
    const QByteArray before = contents(inFolder("Varnel"));
    const QByteArray oldBlock = ProgramBlocks::read(inFolder("Varnel"), ProgramBlocks::kDevVer).data;
    // Twelve 48-byte records; the list shows all but the last plus five blank rows, hence 11 + 5.
    ASSERT_EQ(oldBlock.size(), 12 * 48);

    ScriptedPrompter prompter;
    {
        // The main program named the way the editor program names it: in the working folder.
        CRostaneDlg dialog(QDir::current().absoluteFilePath(kMainProgramName), prompter, "Rostane");
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto *list = findControl<ReportList>(&dialog, RostaneDlgId::List);
        QTest::mouseClick(findControl<QPushButton>(&dialog, RostaneDlgId::Load), Qt::LeftButton);
        ASSERT_EQ(list->rowCount(), 11 + 5);
        const QModelIndex name = list->model()->index(0, 1);
        list->setCurrentIndex(name);
        list->edit(name);
        auto *editor = list->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, "KV208-EDITED");
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::mouseClick(findControl<QPushButton>(&dialog, RostaneDlgId::Register), Qt::LeftButton);
        // The only message is the one a successful Register shows.
        ASSERT_EQ(prompter.texts(), QStringList({"완료"}));
    }

    // Called once the dialog is destroyed; the return value is the pid of the started Varnel.
    started = exitProcessing(inFolder("Rostane"), QDir::currentPath());
    EXPECT_FALSE(QFile::exists(inFolder("Rostane")));
    ASSERT_GT(started, 0);
    // The log file appearing in the work folder is the sign that Varnel came up there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(inFolder("Varnel Log.txt")); }, 20000));

    QList<DeviceCatalogueEntry> entries = DeviceCatalogue::parseBlock(oldBlock);
    entries[0].name = "KV208-EDITED";
    const QByteArray newBlock = DeviceCatalogue::encodeBlock(entries);
    QByteArray expected = before;
    // Same-size block swapped in place, so every other byte must match.
    expected.replace(before.indexOf(oldBlock), oldBlock.size(), newBlock);
    EXPECT_EQ(contents(inFolder("Varnel")), expected);

    ::kill(pid_t(started), SIGTERM);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alive(started); }, 10000));
}

TEST_F(HandBackTest, AFolderWithoutVarnelStillLosesRostaneAndStartsNothing)
{
    ASSERT_TRUE(QFile::remove(inFolder("Varnel")));
    // 0 means nothing was started; Rostane is removed anyway.
    EXPECT_EQ(exitProcessing(inFolder("Rostane"), QDir::currentPath()), 0);
    EXPECT_FALSE(QFile::exists(inFolder("Rostane")));
}

// Started from another folder, as a desktop launcher starts programs, the editor still hands back
// to the Varnel beside it.
TEST_F(HandBackTest, RostaneStartedFromAnotherFolderRestartsTheVarnelBesideIt)
{
    ASSERT_TRUE(QDir().mkpath(dir.filePath("elsewhere")));
    QProcess rostane;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    rostane.setProcessEnvironment(env);
    rostane.setWorkingDirectory(dir.filePath("elsewhere"));
    rostane.start(inFolder("Rostane"));
    ASSERT_TRUE(rostane.waitForStarted());
    // Waits until Rostane has a SIGTERM handler, since a signal before then would end it by
    // default and skip the hand-back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return catchesSignal(rostane.processId(), SIGTERM); }, 20000));
    ::kill(pid_t(rostane.processId()), SIGTERM);
    ASSERT_TRUE(rostane.waitForFinished(20000));

    EXPECT_FALSE(QFile::exists(inFolder("Rostane")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return (started = processRunning(inFolder("Varnel"))) > 0; }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(inFolder("Varnel Log.txt")); }, 20000));
    // Nothing lands in Rostane's own working folder.
    EXPECT_TRUE(QDir(dir.filePath("elsewhere")).isEmpty());
}
