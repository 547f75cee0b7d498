/*
 * Checks that installName turns a listed name into a path inside the program folder, with
 * backslashes as slashes and "." parts and doubled slashes dropped, and refuses names that climb
 * out, are absolute, carry a drive, end in a slash or name nothing.
 */
#include "updater/InstallName.h"

#include <gtest/gtest.h>

TEST(InstallName, KeepsNamesInsideTheProgramFolderAndRefusesTheRest)
{
    struct Case {
        const char *name;
        const char *path; // nullptr: refused
    };
    const Case cases[] = {
        {"Varnel", "Varnel"},
        {"Device\\a.bin", "Device/a.bin"},
        {"./Device//a.bin", "Device/a.bin"},
        {"a..b.bin", "a..b.bin"},
        {"../Varnel", nullptr},
        {"Device/../../x", nullptr},
        {"Device\\..\\..\\x", nullptr},
        {"/etc/passwd", nullptr},
        {"\\\\server\\share\\x", nullptr},
        {"C:\\Windows\\x.dll", nullptr},
        {"C:x", nullptr},
        {"Device/", nullptr},
        {".", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        const std::optional<QString> path = installName(QString::fromUtf8(c.name));
        // A null expected path means the case requires no value at all.
        if (c.path)
            EXPECT_EQ(path, QString::fromUtf8(c.path)) << c.name;
        else
            EXPECT_FALSE(path) << c.name;
    }
}
