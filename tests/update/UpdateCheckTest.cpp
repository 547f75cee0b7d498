/*
 * Tests checkForUpdate through a fixture that builds a program folder holding a minimal ELF
 * program with the updater's bytes in its auto-update block. The fixture publishes each remote
 * description as a local file and runs the check with a scripted prompter and a startProgram that
 * only records. Each test sets the remote description, the installed files and the local
 * update.xml. It then compares the outcome, the boxes shown, and any updater written or started. A
 * last test reads the update location from the settings.
 */
#include "update/FetchWait.h"
#include "tests/update/LoopbackHttpServer.h"
#include "platform/InstallForm.h"
#include "platform/ProgramBlocks.h"
#include "tests/support/MinimalElf.h"
#include "tests/support/ScriptedPrompter.h"
#include "platform/SettingsStore.h"
#include "update/UpdateCheck.h"
#include "update/UpdateLocation.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"

namespace {
// The captions and texts the check shows, compared exactly, CRLF line breaks included.
const QString kCheckCaption = QStringLiteral("<Program Update Check>");
const QString kQuestion = QStringLiteral("Current Program is not the latest.\r\nDo you want to upgrade?");
const QString kLatest = QStringLiteral("Current Program is the latest.");
const QString kCantFind = QStringLiteral("update info can't find!");
// Stored in the program's auto-update block by SetUp; an updater written to the program folder
// must hold exactly these bytes.
const QByteArray kUpdaterBytes = "#!/bin/sh\necho freshet\n";

class UpdateCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        programFolder = root.filePath("program");
        QDir().mkpath(programFolder);
        programFile = QDir(programFolder).filePath("Varnel");
        writeFile(programFile, minimal_elf::make("program bytes"));
        ASSERT_TRUE(ProgramBlocks::replace(programFile, ProgramBlocks::kAutoUpdate, kUpdaterBytes));
    }

    // The remote description, published as a file of its own.
    void serve(const QByteArray &xml)
    {
        // Each call writes a new numbered file (update1.xml, update2.xml, …) so that a later serve
        // never overwrites a description an earlier run read.
        const QString path = root.filePath(QStringLiteral("remote/update%1.xml").arg(++published));
        writeFile(path, xml);
        location = QUrl::fromLocalFile(path);
    }
    void install(const QString &name, const QByteArray &bytes = "x")
    {
        writeFile(QDir(programFolder).filePath(name), bytes);
    }
    // The installed description the check compares the remote one against, always update.xml in
    // the program folder.
    void writeLocal(const QByteArray &xml) { writeFile(QDir(programFolder).filePath("update.xml"), xml); }

    UpdateOutcome run()
    {
        const UpdateContext context{
            .prompter = prompter,
            .caption = "Varnel",
            .location = location,
            .programFile = programFile,
            .programFolder = programFolder,
            .wait = wait,
            .startProgram =
                [this](const QString &program, const QString &folder) {
            // Records each start as "program in folder" instead of starting anything;
            // startSucceeds decides what the check is told.
            started << program + " in " + folder;
            return startSucceeds;
            },
            .timeout = timeout,
            };
        return checkForUpdate(context);
    }

    QString updaterPath() const { return QDir(programFolder).filePath("Freshet"); }

    QTemporaryDir root;
    QString programFolder, programFile;
    int published = 0;
    QUrl location;
    ScriptedPrompter prompter;
    EventLoopWait wait;
    QStringList started;
    bool startSucceeds = true;
    std::chrono::milliseconds timeout = std::chrono::seconds(15);
};

// Both installed files are listed locally at versions not older than the remote ones, compared
// part by part as numbers: 1.10 is newer than 1.9, and build 66 is newer than 9. So the check
// shows the latest box with Ok alone.
TEST_F(UpdateCheck, InstalledFilesListedAsNotOlderAreTheLatest)
{
    serve(
        R"(<update><file name="Varnel" version="1.9" exec="1"/><group><file name="Device/a.bin" version="1.18.2187.9"/></group></update>)");
    install("Varnel");
    install("Device/a.bin");
    writeLocal(
        R"(<update><file name="Varnel" version="1.10"/><file name="Device/a.bin" version="1.18.2187.66"/></update>)");

    EXPECT_EQ(run(), UpdateOutcome::KeepRunning);
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(prompter.shown()[0].text, kLatest);
    EXPECT_EQ(prompter.shown()[0].caption, kCheckCaption);
    EXPECT_EQ(prompter.shown()[0].buttons, Prompter::Buttons::Ok);
    EXPECT_TRUE(started.isEmpty());
}

// A package's folder is updated by the package manager: the check neither fetches nor asks.
TEST_F(UpdateCheck, AProgramInstalledForAllUsersIsLeftToItsPackageManager)
{
    serve("<update><file name='Varnel' version='9.0'/></update>");
    // An empty marker file in the program folder is all the check needs to stop before anything is
    // fetched.
    install(kPackageManagedMarker, {});
    // The folder's file list before the run; it must be the same afterwards, so nothing was
    // written there.
    const auto before = QDir(programFolder).entryList(QDir::Files);

    EXPECT_EQ(run(), UpdateOutcome::KeepRunning);
    EXPECT_EQ(prompter.texts(),
              QStringList({"Varnel is installed for all users in " + programFolder
                           + ": updates come from its package\r\n(sudo apt update && sudo apt upgrade) or its "
                             "administrator.\r\nNothing was checked or changed."}));
    EXPECT_EQ(prompter.shown()[0].caption, kCheckCaption);
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(QDir(programFolder).entryList(QDir::Files), before);
}

// Each case leads to the upgrade question; answered No, the program keeps running untouched.
TEST_F(UpdateCheck, MissingOlderOrUnlistedEntriesAskToUpgrade)
{
    struct Case {
        const char *what;
        QByteArray remote;
        QStringList installed;
        QByteArray local; // empty: no local update.xml
    };
    // The local description most cases use: a.bin and b.bin, both at 2.0.
    const QByteArray listed =
        R"(<update><file name="a.bin" version="2.0"/><file name="b.bin" version="2.0"/></update>)";
    // In "listed older", the remote 2.10 beats the local 2.9 because the parts compare as numbers.
    // In "first failing entry", b.bin isn't installed, so the walk stops there even though a.bin
    // would pass.
    const Case cases[] = {
        {"no file element", "<update><item name='a.bin' version='1'/></update>", {"a.bin"}, listed},
        {"every entry lacks name or version",
         "<update><file name='a.bin'/><file version='1'/><file name='' version='1'/></update>",
         {"a.bin"},
         listed},
        {"file missing although listed", "<update><file name='b.bin' version='1.0'/></update>", {"a.bin"}, listed},
        {"no local description", "<update><file name='a.bin' version='1.0'/></update>", {"a.bin"}, {}},
        {"local description not XML", "<update><file name='a.bin' version='1.0'/></update>", {"a.bin"}, "<update"},
        {"listed older (1.10 > 1.9)",
         "<update><file name='a.bin' version='2.10'/></update>",
         {"a.bin"},
         "<update><file name='a.bin' version='2.9'/></update>"},
        {"not listed locally", "<update><file name='c.bin' version='1'/></update>", {"c.bin"}, listed},
        {"first failing entry ends the walk",
         "<update><file name='b.bin' version='1'/><file name='a.bin' version='1'/></update>",
         {"a.bin"},
         listed},
        {"backslash spelling not listed",
         "<update><file name='sub\\a.bin' version='1'/></update>",
         {"sub/a.bin"},
         "<update><file name='sub/a.bin' version='9'/></update>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh program folder, so files left by the previous case can't
        // satisfy this one.
        QDir(programFolder).removeRecursively();
        QDir().mkpath(programFolder);
        writeFile(programFile, minimal_elf::make("program bytes"));
        for (const QString &name : c.installed)
            install(name);
        if (!c.local.isEmpty())
            writeLocal(c.local);
        serve(c.remote);
        prompter.clear();
        // No is queued for the upgrade question, so the check must keep running without writing or
        // starting the updater.
        prompter.answerNext(Prompter::Answer::No);

        EXPECT_EQ(run(), UpdateOutcome::KeepRunning);
        ASSERT_EQ(prompter.shown().size(), 1);
        EXPECT_EQ(prompter.shown()[0].text, kQuestion);
        EXPECT_EQ(prompter.shown()[0].caption, kCheckCaption);
        EXPECT_EQ(prompter.shown()[0].buttons, Prompter::Buttons::YesNo);
        EXPECT_TRUE(started.isEmpty());
        EXPECT_FALSE(QFile::exists(updaterPath()));
    }
}

TEST_F(UpdateCheck, SlashNamesFindTheFileAndAreLookedUpAsWritten)
{
    // The backslash name finds the file on disk as Device/sub/a.bin, while the local description
    // is matched by the name as written, backslash included.
    serve(R"(<update><file name="Device/sub\a.bin" version="1.0"/></update>)");
    install("Device/sub/a.bin");
    writeLocal(R"(<update><file name="Device/sub\a.bin" version="1.0"/></update>)");

    run();
    EXPECT_EQ(prompter.texts(), QStringList{kLatest});
}

TEST_F(UpdateCheck, QuotesAndBracketsInNamesAndVersionsNeverChangeTheLookup)
{
    // A name shaped like a query injection. It is installed as a real file, so only the lookup in
    // the local description decides the outcome.
    const QString tricky = QStringLiteral(R"(x' or '1'='1"] | //file[@name="a.bin)");
    install(tricky);
    // An injected query would match a.bin, which is listed with a high version.
    writeLocal(R"(<update><file name="a.bin" version="99"/></update>)");
    // toHtmlEscaped escapes the double quotes and other markup characters, so the double-quoted
    // attribute holds the name unchanged.
    QByteArray remote = "<update><file name=\"" + tricky.toHtmlEscaped().toUtf8() + "\" version=\"1\"/></update>";
    serve(remote);
    prompter.answerNext(Prompter::Answer::No);
    run();
    // The tricky name isn't listed locally, so the check asks to upgrade even though a.bin is
    // listed at 99.
    EXPECT_EQ(prompter.texts(), QStringList{kQuestion});

    // Listed exactly under the same name, with a version holding the same characters.
    prompter.clear();
    const QByteArray escaped = tricky.toHtmlEscaped().toUtf8();
    const QByteArray version = "1.']['\"";
    writeLocal("<update><file name=\"" + escaped + "\" version=\"" + QString(version).toHtmlEscaped().toUtf8()
               + "\"/></update>");
    serve("<update><file name=\"" + escaped + "\" version=\"" + QString(version).toHtmlEscaped().toUtf8()
          + "\"/></update>");
    run();
    // With the same name and the same version on both sides, the file counts as the latest.
    EXPECT_EQ(prompter.texts(), QStringList{kLatest});
}

TEST_F(UpdateCheck, UnreadableRemoteDescriptionIsReported)
{
    struct Case {
        const char *what;
        QUrl url;
    };
    writeFile(root.filePath("broken.xml"), "<update><file name='a'");
    // A 5 MiB description, which the case below expects to be refused as larger than any
    // description.
    writeFile(root.filePath("huge.xml"), "<update>" + QByteArray(5 * 1024 * 1024, ' ') + "</update>");
    const Case cases[] = {
        {"not XML", QUrl::fromLocalFile(root.filePath("broken.xml"))},
        {"missing file URL", QUrl::fromLocalFile(root.filePath("nothing.xml"))},
        {"larger than any description", QUrl::fromLocalFile(root.filePath("huge.xml"))},
        {"unreachable https", QUrl("https://127.0.0.1:1/update.xml")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        location = c.url;
        prompter.clear();
        EXPECT_EQ(run(), UpdateOutcome::KeepRunning);
        ASSERT_EQ(prompter.shown().size(), 1);
        EXPECT_EQ(prompter.shown()[0].text, kCantFind);
        // These failures carry the program's caption, not the check's caption.
        EXPECT_EQ(prompter.shown()[0].caption, "Varnel");
    }
}

// The updater takes https and file locations only, so the check refuses any other before it
// asks, writes the updater or ends the program, even when the description calls for an update.
TEST_F(UpdateCheck, LocationsTheUpdaterRefusesAreRefusedFirst)
{
    LoopbackHttpServer server;
    server.bodies["/update.xml"] = "<update/>";
    // The loopback server's plain http, ftp, a relative URL and an empty URL. The http server
    // would answer, which shows that the scheme alone is refused.
    const QUrl cases[] = {server.url("/update.xml"), QUrl("ftp://127.0.0.1/update.xml"), QUrl("update.xml"), QUrl()};
    for (const QUrl &url : cases) {
        SCOPED_TRACE(url.toString().toStdString());
        location = url;
        prompter.clear();
        EXPECT_EQ(run(), UpdateOutcome::KeepRunning);
        ASSERT_EQ(prompter.shown().size(), 1);
        EXPECT_EQ(prompter.shown()[0].text, "The update location \"" + url.toDisplayString()
                                                + "\" is not an https or file URL.\r\nNothing was checked or changed.");
        EXPECT_EQ(prompter.shown()[0].caption, kCheckCaption);
        EXPECT_FALSE(QFile::exists(updaterPath()));
        EXPECT_TRUE(started.isEmpty());
    }
}

// The updater updates the folder it runs from, so it is written into the program folder and
// started there, whatever the working folder is.
TEST_F(UpdateCheck, YesWritesTheUpdaterIntoTheProgramFolderStartsItAndEndsTheProgram)
{
    serve("<update/>");
    const QString working = QDir::currentPath();
    // The working folder moves to root, so an updater written relative to it would land at
    // root/Freshet, which the test rules out.
    ASSERT_TRUE(QDir::setCurrent(root.path()));

    // "<update/>" lists no files, so the check asks. The prompter, with no queued answer, says
    // Yes, and the check writes the updater, starts it and returns EndAsCancelled.
    EXPECT_EQ(run(), UpdateOutcome::EndAsCancelled);
    QDir::setCurrent(working);
    EXPECT_EQ(prompter.texts(), QStringList{kQuestion});
    EXPECT_EQ(readFile(updaterPath()), kUpdaterBytes);
    EXPECT_TRUE(QFileInfo(updaterPath()).isExecutable());
    EXPECT_FALSE(QFile::exists(root.filePath("Freshet")));
    EXPECT_EQ(started, QStringList{updaterPath() + " in " + programFolder});
}

TEST_F(UpdateCheck, AnExistingUpdaterIsStartedUnchanged)
{
    serve("<update/>");
    writeFile(updaterPath(), "older updater");
    // With no blocks in the program, success here depends on the existing updater being reused as
    // it is.
    writeFile(programFile, "a program file without blocks"); // nothing is read from it

    EXPECT_EQ(run(), UpdateOutcome::EndAsCancelled);
    EXPECT_EQ(readFile(updaterPath()), "older updater");
    EXPECT_EQ(started.size(), 1);
}

TEST_F(UpdateCheck, UpdaterFailuresShowTheirBoxThenTheLoadFailureAndKeepRunning)
{
    serve("<update/>");
    const QString loadFail = QStringLiteral("AutoUpdateProgramLoad Fail!");

    // Without blocks the updater can't be taken from the program: the resource error shows with
    // the caption "Error!", then the load failure follows under the program's caption.
    writeFile(programFile, "a program file without blocks");
    EXPECT_EQ(run(), UpdateOutcome::KeepRunning);
    EXPECT_EQ(prompter.texts(), (QStringList{kQuestion, "FindResource Error!(IDR_AUTO_UPDATE)", loadFail}));
    EXPECT_EQ(prompter.shown()[1].caption, "Error!");
    EXPECT_EQ(prompter.shown()[2].caption, "Varnel");

    prompter.clear();
    // With the program file gone, the check reports it can't load the program, naming it by its
    // file name.
    QFile::remove(programFile);
    EXPECT_EQ(run(), UpdateOutcome::KeepRunning);
    EXPECT_EQ(prompter.texts(), (QStringList{kQuestion, "LoadLibrary Error!(Varnel)", loadFail}));
    EXPECT_EQ(prompter.shown()[1].caption, "Error!");

    // A folder in the updater's place can't be read as the updater nor replaced by it.
    prompter.clear();
    // Rebuilds the program with its auto-update block, so only the folder in the updater's place
    // can fail.
    SetUp();
    serve("<update/>");
    QDir().mkpath(updaterPath());
    EXPECT_EQ(run(), UpdateOutcome::KeepRunning);
    EXPECT_EQ(prompter.texts(), (QStringList{kQuestion, "WriteFile Error!(IDR_AUTO_UPDATE)", loadFail}));
    EXPECT_TRUE(started.isEmpty());

    // An updater that can't be started would leave the operator with nothing running.
    prompter.clear();
    QDir(updaterPath()).removeRecursively();
    // startProgram now reports failure, so only the load-failure box follows the question.
    startSucceeds = false;
    EXPECT_EQ(run(), UpdateOutcome::KeepRunning);
    EXPECT_EQ(prompter.texts(), (QStringList{kQuestion, loadFail}));
}

TEST(UpdateLocation, ReadsTheSettingOrTheBuiltInDefault)
{
    QTemporaryDir dir;
    // Points user settings at a temporary folder, so the value this test stores stays out of the
    // real settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    const SettingsStore settings("VarnelLocationTest");
    // With nothing stored, read falls back to the built-in default.
    EXPECT_EQ(UpdateLocation::read(settings), QUrl("https://updates.invalid/varnel/update.xml"));
    // Writes the key read looks for, under SettingsStore's organization and this test's
    // application name.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, SettingsStore::kOrganization, "VarnelLocationTest")
        .setValue("Initialization/UpdateLocation", "file:///opt/varnel/update.xml");
    EXPECT_EQ(UpdateLocation::read(settings), QUrl("file:///opt/varnel/update.xml"));
}
} // namespace
