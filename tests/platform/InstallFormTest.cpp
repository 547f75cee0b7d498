/*
 * Checks where the log goes for three shapes of the program's folder: a plain runnable folder, one
 * holding a package-managed marker file, and one its user can't write. Each case gets its own
 * temporary folder and shapes it. It then checks installedForAllUsers and logPathOf, and whether
 * logPathOf left the user's data folder behind.
 */
#include "platform/InstallForm.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WithoutRootsFileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

// The log lies beside a program in a folder its user owns, and in the user's data folder (made
// then) when the program is installed for all users.
TEST(InstallForm, TheLogLiesBesideTheProgramOnlyInAFolderItsUserOwns)
{
    // Each case pairs a name for failure messages with a step that shapes the program folder, and
    // the forAllUsers answer expected from that shape.
    const struct {
        const char *name;
        std::function<void(const QString &folder)> arrange;
        bool forAllUsers;
    } cases[] =
        {
            {"the runnable folder", [](const QString &) {}, false},
            {"a package's folder", [](const QString &folder) { writeFile(folder + "/package-managed", {}); }, true},
            {"a folder this user can't write",
             [](const QString &folder) {
        // Read and execute bits only, with no write bit for the owner, so the folder becomes one
        // its user can't write into.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
             },
             true},
    };
    for (const auto &c : cases) {
        // A new temporary folder for each case, so a data folder made by an earlier case can't
        // pass a later case's isDir check.
        QTemporaryDir dir;
        const QString folder = dir.filePath("program");
        QDir().mkpath(folder);
        c.arrange(folder);
        const ProgramPaths paths = ProgramPaths::fromProgramPath(folder + "/Varnel");
        const QString userFolder = dir.filePath("data/Varnel PC Program of Morwell/Varnel");
        WithoutRootsFileAccess asOperator;

        EXPECT_EQ(installedForAllUsers(folder), c.forAllUsers) << c.name;
        // The runnable-folder case expects paths.logPath unchanged, and the other two cases expect
        // "Varnel Log.txt" inside userFolder.
        EXPECT_EQ(logPathOf(paths, userFolder), c.forAllUsers ? userFolder + "/Varnel Log.txt" : paths.logPath)
            << c.name;
        // The data folder must exist exactly when the log moved there, so the runnable-folder case
        // must leave it uncreated.
        EXPECT_EQ(QFileInfo(userFolder).isDir(), c.forAllUsers) << c.name;
    }
}
