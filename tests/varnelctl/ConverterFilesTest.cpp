#include "tests/varnelctl/CtlFixture.h"

#include "tests/support/SrecCat.h"

// Files SRecord's srec_cat writes, programmed on the default ORIOLE-128K box (16 KB sectors,
// 128 KB flash). Only the file's own addresses are compared, so this holds wherever in the first
// sector the engine starts writing.
class VarnelctlConverterFiles : public CtlFixture {
protected:
    QByteArray chip(int socket) const
    {
        return readFile(simulated.statePath(QStringLiteral("socket-%1.bin").arg(socket)));
    }
};

TEST_F(VarnelctlConverterFiles, EveryFormProgramsTheChipsWithExactlyItsBytes)
{
    ASSERT_FALSE(sreccat::program().isEmpty()) << "srec_cat not found: install Debian's srecord (scripts/test does)";
    QRandomGenerator random(1215);
    for (const sreccat::Variant &variant : sreccat::variants()) {
        SCOPED_TRACE(variant.name);
        const sreccat::Blocks blocks =
            sreccat::randomBlocks(random, 0x100, std::min<uint64_t>(variant.limit, 128 * 1024), 3, 2500);
        const QString path = dir.filePath(QStringLiteral("app.") + variant.extension);
        const QString error = sreccat::write(path, blocks, variant);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();

        simulated.useNewState();
        const Ended ended = run({"program", "--erase", "sectors", "--verify", "--quiet", path});
        EXPECT_EQ(ended.exitCode, 0) << ended.err.toStdString();
        const QByteArray image = sreccat::imageOf(blocks);
        for (int socket : {0, 6})
            EXPECT_TRUE(chip(socket).mid(blocks.first().first, image.size()) == image) << "socket " << socket;
    }
}
