/*
 * Drives UpdateInstaller against a temporary program folder and a remote folder of published files
 * and descriptions, then checks the program folder file by file. The UpdateInstall fixture puts an
 * old executable Varnel in the program folder. publish writes a remote file and returns its
 * element with a matching sha256, describe writes each description to its own numbered file, and
 * install runs one installer until it signals installed or failed. The last test copies the built
 * Freshet program into a folder, runs it as a separate process, and checks that it updates that
 * folder and starts the new Varnel.
 */
#include "updater/ui/FreshetSession.h"
#include "updater/ui/FreshetWindow.h"
#include "updater/UpdateInstaller.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"

namespace {
// Hex text of the SHA-256 digest, 64 characters, the form the sha256 attribute carries.
QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Builds a self-closing file element whose version is always "2.0"; exec defaults to "0".
QByteArray fileElement(const QByteArray &name, const QByteArray &sha, const QByteArray &exec = "0")
{
    return "<file name=\"" + name + "\" version=\"2.0\" exec=\"" + exec + "\" sha256=\"" + sha + "\"/>";
}

// Every file under a folder with its bytes, so a test can tell that nothing changed.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    // QDir::Files with Subdirectories lists files at every depth, keyed by relative path such as
    // "Device/new.bin", so comparing two snapshots compares names and contents together; empty
    // folders do not appear.
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(folder).relativeFilePath(path)] = readFile(path);
    }
    return files;
}

class UpdateInstall : public ::testing::Test {
protected:
    void SetUp() override
    {
        // root is a QTemporaryDir that is removed when the fixture ends, so each test starts with
        // new remote and program folders.
        remote = root.filePath("remote");
        program = root.filePath("program");
        QDir().mkpath(remote);
        writeFile(QDir(program).filePath("Varnel"), "old varnel");
        // Varnel gets owner read, write and execute only, so the first test can check that
        // replacing it keeps exactly these bits.
        QFile::setPermissions(QDir(program).filePath("Varnel"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                                    | QFile::ReadUser | QFile::WriteUser
                                                                    | QFile::ExeUser);
    }

    // Publishes a file in the remote folder and returns its element.
    QByteArray publish(const QByteArray &name, const QByteArray &bytes, const QByteArray &exec = "0")
    {
        // The sha256 is computed from the same bytes that are written, so the element matches the
        // published file.
        writeFile(QDir(remote).filePath(QString::fromUtf8(name)), bytes);
        return fileElement(name, sha256(bytes), exec);
    }
    // Each description gets a file of its own, so a table can hold several.
    QUrl describe(const QByteArray &elements)
    {
        // The latest description is kept so a test can compare it with the update.xml the
        // installer writes.
        description = "<update>" + elements + "</update>";
        // The counter is raised before use, so the first file is update1.xml;
        // AnyBadFileOrLocationInstallsNothing builds six descriptions before installing any, and
        // each needs its own file.
        const QString path = QDir(remote).filePath(QStringLiteral("update%1.xml").arg(++descriptions));
        writeFile(path, description);
        return QUrl::fromLocalFile(path);
    }

    // Runs the installer to its end; the failure text, empty on success.
    QString install(const QUrl &location)
    {
        UpdateInstaller installer(program, UpdateInstaller::Limits{});
        // The spies exist before start, so a signal emitted while start runs is still recorded.
        QSignalSpy done(&installer, &UpdateInstaller::installed);
        QSignalSpy failed(&installer, &UpdateInstaller::failed);
        installer.start(location);
        // qWaitFor runs the event loop for up to 10 s; on a timeout the expectation fails but the
        // method still returns an empty text, since nothing failed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !done.isEmpty() || !failed.isEmpty(); }, 10000));
        // The reason is the first argument of the first failed signal.
        return failed.isEmpty() ? QString() : failed.first().first().toString();
    }

    QTemporaryDir root;
    QString remote, program;
    QByteArray description;
    int descriptions = 0;
};

TEST_F(UpdateInstall, InstallsEveryFileThenTheDescription)
{
    // Replaces the existing Varnel and adds a file in a subfolder and a new executable, covering
    // the replace, create-folder and new-file cases together.
    const QUrl location = describe(publish("Varnel", "new varnel", "1") + publish("Device/new.bin", "image", "0")
                                   + publish("Tallwick", "viewer", "1"));
    const QFile::Permissions varnelPermissions = QFileInfo(QDir(program).filePath("Varnel")).permissions();

    EXPECT_EQ(install(location), QString());
    // Exactly four entries are expected, so no temporary or leftover files may remain, and the
    // description is stored as update.xml.
    EXPECT_EQ(snapshot(program), (QMap<QString, QByteArray>{{"Varnel", "new varnel"},
                                                            {"Device/new.bin", "image"},
                                                            {"Tallwick", "viewer"},
                                                            {"update.xml", description}}));
    // Varnel was already executable, so its permissions must come through the replacement
    // unchanged.
    EXPECT_EQ(QFileInfo(QDir(program).filePath("Varnel")).permissions(), varnelPermissions);
    EXPECT_TRUE(QFileInfo(QDir(program).filePath("Tallwick")).isExecutable());
    EXPECT_FALSE(QFileInfo(QDir(program).filePath("Device/new.bin")).isExecutable());
}

// Execute bits follow the description, also for a file that was there without them.
TEST_F(UpdateInstall, FilesMarkedExecutableAreExecutableAlsoWhenTheyExisted)
{
    // readable gives read to group and others too, and ownerOnly does not, so the two show how
    // execute bits follow read bits.
    const QFile::Permissions readable =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    const QFile::Permissions execute = QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;
    writeFile(QDir(program).filePath("Tallwick"), "old viewer");
    writeFile(QDir(program).filePath("Rostane"), "old editor");
    writeFile(QDir(program).filePath("data.bin"), "old data");
    QFile::setPermissions(QDir(program).filePath("Tallwick"), readable);
    QFile::setPermissions(QDir(program).filePath("Rostane"), ownerOnly);
    QFile::setPermissions(QDir(program).filePath("data.bin"), readable);
    // exec "yes" is expected to mark the file executable, just as "1" does.
    const QUrl location = describe(publish("Tallwick", "new viewer", "1") + publish("Rostane", "new editor", "yes")
                                   + publish("data.bin", "new data", "0"));

    EXPECT_EQ(install(location), QString());
    // Execute bits are added wherever read is set: Tallwick, readable by all, gains execute for
    // all, while Rostane, readable by its owner only, gains only ExeOwner and ExeUser, and
    // data.bin with exec "0" keeps its bits.
    EXPECT_EQ(QFileInfo(QDir(program).filePath("Tallwick")).permissions(), readable | execute);
    EXPECT_EQ(QFileInfo(QDir(program).filePath("Rostane")).permissions(), ownerOnly | QFile::ExeOwner | QFile::ExeUser);
    EXPECT_EQ(QFileInfo(QDir(program).filePath("data.bin")).permissions(), readable);
    EXPECT_EQ(readFile(QDir(program).filePath("Tallwick")), "new viewer");
}

TEST_F(UpdateInstall, AnyBadFileOrLocationInstallsNothing)
{
    struct Case {
        const char *what;
        QUrl location;
        const char *why;
    };
    // The valid Varnel element sits beside each bad entry, so one bad entry must stop the whole
    // install, Varnel included.
    const QByteArray good = publish("Varnel", "new varnel", "1");
    // A published "evil" file means the "../evil" entry would download successfully; only the name
    // check can refuse it.
    writeFile(QDir(remote).filePath("evil"), "evil");
    const Case cases[] = {
        {"wrong checksum", describe(good + fileElement("a.bin", sha256("other"))), "a.bin does not match its sha256"},
        {"no checksum", describe(good + "<file name='a.bin' version='1'/>"), "carries no valid sha256"},
        {"leaves the folder", describe(good + fileElement("../evil", sha256("evil"))), "leaves the program folder"},
        {"absolute name", describe(fileElement(QDir(remote).filePath("evil").toUtf8(), sha256("evil")) + good),
         "leaves the program folder"},
        {"file not published", describe(good + fileElement("gone.bin", sha256("x"))), "gone.bin can't be downloaded"},
        {"no files named", describe("<other/>"), "names no files"},
        {"plain http", QUrl("http://127.0.0.1:1/update.xml"), "is not an https or file URL"},
        {"description missing", QUrl::fromLocalFile(root.filePath("nothing.xml")), "can't be fetched"},
    };
    // a.bin is published with bytes "a", so the wrong-checksum case fails on the hash and not on a
    // missing download.
    writeFile(QDir(remote).filePath("a.bin"), "a");
    // One snapshot serves all cases, so every failure must leave the folder exactly as set up,
    // with the old Varnel.
    const auto before = snapshot(program);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString why = install(c.location);
        EXPECT_TRUE(why.contains(c.why)) << why.toStdString();
        EXPECT_EQ(snapshot(program), before);
        // root/evil is where "../evil" would land from the program folder.
        EXPECT_FALSE(QFile::exists(root.filePath("evil")));
    }
}

// The main program has ended when Freshet runs: a failed update starts it again and the
// window says why, whole, to the eye and to a screen reader.
TEST_F(UpdateInstall, AFailedUpdateStartsTheMainProgramAgainAndShowsWhy)
{
    struct Case {
        const char *what;
        bool starts;
        QString ending;
    };
    // gone.bin is never published, so this update always fails after Varnel is listed.
    const QUrl location = describe(publish("Varnel", "new varnel", "1") + fileElement("gone.bin", sha256("x")));
    const Case cases[] = {
        {"started again", true, "\n\nVarnel has been started again."},
        {"can't be started", false,
         "\n\n" + QDir(program).filePath("Varnel") + " can't be started; start it yourself."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FreshetWindow window;
        UpdateInstaller installer(program, UpdateInstaller::Limits{});
        QStringList started;
        // The starter lambda records what would be started and in which folder, and returns the
        // case's success instead of starting a process.
        runFreshet(installer, window, program, location, [&](const QString &path, const QString &folder) {
            started << path + " in " + folder;
            return c.starts;
        });
        auto *status = window.findChild<QLabel *>("status");
        // Waits for the starter call, which marks the end of the failed run, before reading the
        // window.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !started.isEmpty(); }, 10000));
        EXPECT_EQ(started, QStringList{QDir(program).filePath("Varnel") + " in " + program});
        // The text begins with the reason and, after a blank line, ends with what happened to the
        // main program.
        EXPECT_TRUE(status->text().startsWith("The update failed: gone.bin can't be downloaded: "))
            << status->text().toStdString();
        EXPECT_TRUE(status->text().endsWith(c.ending)) << status->text().toStdString();
        // The accessible name must be the whole text, so a screen reader gets the same message.
        EXPECT_EQ(status->accessibleName(), status->text());
        EXPECT_TRUE(window.findChild<QPushButton *>()->isEnabled());
        // The failure must leave the old Varnel in place.
        EXPECT_EQ(readFile(QDir(program).filePath("Varnel")), "old varnel");
    }
}

// The real program, written into a folder of its own as the main program would, with the
// update location in the main program's settings.
TEST(Freshet, InstallsTheUpdateAndStartsTheMainProgramAgain)
{
    QTemporaryDir root;
    const QDir program(root.filePath("program"));
    const QDir remote(root.filePath("remote"));
    QDir().mkpath(program.path());
    QDir().mkpath(remote.path());
    // FRESHET_PROGRAM is the path of the built program; the copy lives in the folder it is to
    // update.
    ASSERT_TRUE(QFile::copy(FRESHET_PROGRAM, program.filePath("Freshet")));
    // The new Varnel is a shell script that writes "restarted" next to itself, so the restart can
    // be seen from the test.
    const QByteArray restart = "#!/bin/sh\necho restarted > \"$(dirname \"$0\")/restarted\"\n";
    writeFile(remote.filePath("Varnel"), restart);
    const QByteArray xml = "<update>" + fileElement("Varnel", sha256(restart), "1") + "</update>";
    writeFile(remote.filePath("update.xml"), xml);

    const QString config = root.filePath("config");
    // The QSettings object is destroyed at the end of the statement, which writes the INI file
    // that Freshet reads through XDG_CONFIG_HOME.
    QSettings(config + "/Varnel PC Program of Morwell/Varnel.conf", QSettings::IniFormat)
        .setValue("Initialization/UpdateLocation", QUrl::fromLocalFile(remote.filePath("update.xml")).toString());

    QProcess freshet;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", config);
    // The offscreen platform lets Freshet open its window without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    freshet.setProcessEnvironment(env);
    // It updates its own folder, whatever folder it is started in.
    freshet.setWorkingDirectory(root.path());
    freshet.start(program.filePath("Freshet"), {});
    ASSERT_TRUE(freshet.waitForFinished(30000));
    EXPECT_EQ(freshet.exitCode(), 0);

    EXPECT_EQ(readFile(program.filePath("Varnel")), restart);
    EXPECT_EQ(readFile(program.filePath("update.xml")), xml);
    // The restarted script may finish after Freshet has exited, so its mark is polled for up to 10
    // s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(program.filePath("restarted")); }, 10000));
}
} // namespace
