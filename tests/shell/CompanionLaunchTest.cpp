/*
 * Tests launchCompanion, which takes the editor carried as a block inside the program file and
 * writes it beside that file as an executable. It then starts the editor with the program folder
 * as its working folder and reports each failure through the prompter. The fixture builds a
 * minimal ELF with a shell-script editor block, plus a launch whose start function only records
 * its arguments. CompanionChord instead drives the real main window from a separate working folder
 * and waits for a real editor process.
 */
#include "shell/CompanionLaunch.h"
#include "platform/InstallForm.h"
#include "platform/ProgramBlocks.h"
#include "tests/support/MinimalElf.h"
#include "tests/support/RunningProcess.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/shell/ShellFixture.h"

#include <QAction>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {
QByteArray contents(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

struct Started {
    QString program;
    QString folder;
};
} // namespace

// A program file carrying an editor block in a folder of its own, and a recording start.
class CompanionLaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(programFolder);
        QFile file(programFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(minimal_elf::make("program bytes"));
        file.close();
        ASSERT_TRUE(ProgramBlocks::replace(programFile, ProgramBlocks::kDevUpdate, kEditor));
    }

    CompanionLaunch launch()
    {
        // The start function records the program and folder and returns startSucceeds, so no
        // process is launched in these tests.
        return {programFile, programFolder, "Varnel", prompter, [this](const QString &program, const QString &folder) {
                    started.append({program, folder});
                    return startSucceeds;
                }};
    }

    const QByteArray kEditor = "#!/bin/sh\necho editor\n";
    QTemporaryDir dir;
    QString programFolder = dir.filePath("program");
    QString programFile = dir.filePath("program/Varnel");
    QString companion = dir.filePath("program/Rostane");
    ScriptedPrompter prompter;
    QList<Started> started;
    bool startSucceeds = true;
};

TEST_F(CompanionLaunchTest, WritesTheEditorIntoTheProgramFolderExecutableAndStartsItThere)
{
    EXPECT_TRUE(launchCompanion(launch()));
    // The editor file holds exactly the block's bytes.
    EXPECT_EQ(contents(companion), kEditor);
    EXPECT_TRUE(QFileInfo(companion).isExecutable());
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0].program, companion);
    EXPECT_EQ(started[0].folder, programFolder);
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_F(CompanionLaunchTest, AnEditorAlreadyThereIsStartedUnchanged)
{
    QFile old(companion);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older editor");
    old.close();
    EXPECT_TRUE(launchCompanion(launch()));
    // An existing file at the editor's path is not rewritten, even with different contents, and is
    // still started.
    EXPECT_EQ(contents(companion), "an older editor");
    EXPECT_EQ(started.size(), 1);
}

TEST_F(CompanionLaunchTest, FailuresAreShownThenTheLaunchFailsAndNothingStarts)
{
    const struct {
        const char *name;
        std::function<void()> arrange;
        QStringList texts;
    } cases[] =
        {
            {"no program file",
             [this] { QFile::remove(programFile); },
             {"LoadLibrary Error!(Varnel)", "DevUpdateExeLoad Fail!"}},
            {"no editor block",
             [this] {
        QFile file(programFile);
        file.open(QIODevice::WriteOnly);
        file.write("program without blocks");
             },
             {"FindResource Error!(IDR_DEV_UPDATE)", "DevUpdateExeLoad Fail!"}},
            {"a folder in the editor's place",
             [this] { QDir().mkpath(companion); },
             {"WriteFile Error!(IDR_DEV_UPDATE)", "DevUpdateExeLoad Fail!"}},
    };
    for (const auto &c : cases) {
        // SetUp runs again for each case, rewriting the program file that the previous case
        // removed or replaced.
        SetUp();
        c.arrange();
        // Cleared after arranging, so only the launch's own messages are compared.
        prompter.clear();
        EXPECT_FALSE(launchCompanion(launch())) << c.name;
        EXPECT_EQ(prompter.texts(), c.texts) << c.name;
        // Each failure gives two messages: the specific error captioned Error!, then a general one
        // captioned with the program's name.
        EXPECT_EQ(prompter.shown()[0].caption, "Error!") << c.name;
        EXPECT_EQ(prompter.shown()[1].caption, "Varnel") << c.name;
        EXPECT_TRUE(started.isEmpty()) << c.name;
    }
}

TEST_F(CompanionLaunchTest, AProgramInstalledForAllUsersIsNotEditedInPlace)
{
    // With this marker file in the program folder, the launch is refused and no editor is written
    // or started.
    QFile marker(QDir(programFolder).filePath(kPackageManagedMarker));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    EXPECT_FALSE(launchCompanion(launch()));
    EXPECT_EQ(prompter.texts(),
              QStringList({"Varnel is installed for all users in " + programFolder
                           + ": its device catalogue can't be edited there.\r\n"
                             "Edit it in a runnable folder of your own and install the program from there."}));
    EXPECT_FALSE(QFile::exists(companion));
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(CompanionLaunchTest, AnEditorThatDoesNotStartKeepsTheMainWindow)
{
    startSucceeds = false;
    EXPECT_FALSE(launchCompanion(launch()));
    // The start function reports failure, so the launch fails with this single message.
    EXPECT_EQ(prompter.texts(), QStringList({companion + " can not be started!"}));
}

// The real chord on the real main window, with the built editor carried in the built Varnel,
// started from a working folder apart from the program folder, as a desktop launcher does.
class CompanionChord : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        previousFolder = QDir::currentPath();
        QDir().mkpath(dir.filePath("work"));
        // Working from a separate folder shows that the editor is written beside the program and
        // not in the current folder.
        QDir::setCurrent(dir.filePath("work"));
    }
    void TearDown() override
    {
        // Stops the editor process if the test found one, then restores the working folder for
        // later tests.
        if (editorPid > 0)
            ::kill(pid_t(editorPid), SIGTERM);
        QDir::setCurrent(previousFolder);
        ShellFixture::TearDown();
    }

    QString previousFolder;
    qint64 editorPid = 0;
};

TEST_F(CompanionChord, WritesOutAndStartsTheEditorBesideVarnelThenEndsWithoutSavingSettings)
{
    open();
    findControl<QAction>(window.get(), VarnelDlgId::CompanionLaunch)->trigger();
    const QString editor = dir.filePath("program/Rostane");
    // The written editor matches the block carried in the built program.
    EXPECT_EQ(contents(editor), ProgramBlocks::read(dist("Varnel"), ProgramBlocks::kDevUpdate).data);
    EXPECT_TRUE(QFileInfo(editor).isExecutable());
    EXPECT_FALSE(QFile::exists(dir.filePath("work/Rostane")));
    // Once the editor is started, the window closes as rejected and its position setting is not
    // saved.
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_FALSE(QSettings("Varnel PC Program of Morwell", "Varnel").contains("Initialization/HorizPos"));

    // Stores the pid as soon as the process is seen, so TearDown can stop it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (editorPid = processRunning(editor)) > 0; }, 10000));
}
