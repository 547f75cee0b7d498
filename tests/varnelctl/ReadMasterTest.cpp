/*
 * Checks read-master on the default box. It must read a programmed range back into a file, and
 * must refuse bad ranges or options with 2 before anything beyond identify reaches the box.
 */
#include "tests/varnelctl/CtlFixture.h"

using VarnelctlReadMaster = CtlFixture;

// The default box runs ORIOLE-128K: 128 KB of flash in 16 KB sectors.
TEST_F(VarnelctlReadMaster, ReadsWhatWasProgrammedIntoTheFile)
{
    const QString boot = file("boot.bin", 20000);
    // @1 places boot.bin at sector 1, which is address 0x4000 with 16 KB sectors.
    ASSERT_EQ(run({"program", "--erase", "sectors", "--quiet", boot + "@1"}).exitCode, 0);
    const QString output = dir.filePath("master.bin");
    const Ended read =
        run({"read-master", "--address", "0x4010", "--length", "1000", "-o", output, "--json", "--quiet"});
    EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
    EXPECT_EQ(read.json()["output"].toString(), output);
    QFile original(boot);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QFile saved(output);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Address 0x4010 is 0x10 bytes into the file, so the 1000 bytes read must equal the file's
    // bytes from 0x10 to 0x10+999.
    EXPECT_EQ(saved.readAll(), original.readAll().mid(0x10, 1000));
}

TEST_F(VarnelctlReadMaster, RangesPastTheFlashAndMissingOptionsEndWithTwo)
{
    const QString output = dir.filePath("master.bin");
    // 0x1FFFF plus 2 bytes runs past the end of the 128 KB (0x20000) flash.
    const QStringList refusals[] = {
        {"read-master", "--address", "0", "--length", "0", "-o", output},
        {"read-master", "--address", "0x1FFFF", "--length", "2", "-o", output},
        {"read-master", "--address", "zero", "--length", "2", "-o", output},
        {"read-master", "--address", "0", "--length", "2"},
        {"read-master", "--address", "0", "--length", "2", "-o", dir.filePath("no/such/folder/m.bin")},
    };
    for (const QStringList &arguments : refusals) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        EXPECT_EQ(run(arguments).exitCode, 2);
    }
    EXPECT_FALSE(QFile::exists(output));
    expectOnlyIdentifyRequests();
}
