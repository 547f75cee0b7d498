/*
 * Runs varnelctl's nand commands against a simulated NAND box and compares them with the window's
 * own path. windowRequests replays Refresh and Download in this process over the same link
 * library, so a test can require varnelctl to send exactly the requests the window sends. Reads
 * and erases are checked by reading blocks back into a file.
 */
#include "tests/varnelctl/CtlFixture.h"

#include "link/Exchange.h"
#include "nand/DownloadPreparation.h"
#include "nand/NandOperations.h"
#include "tests/nand/RecordingView.h"

#include <QJsonArray>

// A box that runs ORIOLE NAND over 64 blocks of 16 KB, block 5 bad.
class VarnelctlNand : public CtlFixture {
protected:
    void SetUp() override
    {
        CtlFixture::SetUp();
        // Applied after the fixture's own SetUp so that the NAND scenario replaces the default
        // box; a rejected scenario stops the test.
        ASSERT_TRUE(simulated.setScenario(kScenario));
    }

    // 64 blocks of 16384 bytes give 1 MB of flash, and block 5 is reported bad.
    static constexpr const char *kScenario = R"({"latencyUs": 0,
        "firmware": {"device": "0x0007", "version": "0x0101"},
        "nand": {"blockSize": 16384, "totalBlocks": 64, "badBlocks": [5], "fatStartBlock": 16}})";

    // The window's Refresh and then Download of the same files, the operations in this process.
    QStringList windowRequests(const QStringList &paths, const std::array<int, 3> &blocks)
    {
        // A fresh box state, and the request count taken next, keep the window's replay apart from
        // the varnelctl run the caller made before it.
        simulated.useNewState();
        const qsizetype before = simulated.requests().size();
        LinkDriver driver;
        EXPECT_TRUE(driver.bind(QString(), dist("libQuellink.so")));
        MessageLog log;
        Exchange exchange(driver, log);
        // The box is asked what it runs before any NAND job, and the refresh fills state before
        // the download is prepared from it.
        askWhatTheBoxRuns(exchange);
        NandState state;
        RecordingView view;
        const ConfirmedBox oriole{{0x0007, 0x0101}, QStringLiteral("ORIOLE NAND")};
        RecordKeeper records(dir.filePath("window records"));
        NandJob refresh{exchange, state, view, {}, {}, oriole, records};
        nandRefresh(refresh);
        NandInputs inputs;
        std::array<bool, 3> checked{};
        for (int k = 0; k < int(paths.size()); ++k) {
            // Slot k of checked, fileChecked, the start blocks and the paths all describe
            // paths[k]; slots past the given paths stay unchecked.
            checked[size_t(k)] = inputs.fileChecked[size_t(k)] = true;
            inputs.fileStartBlock[size_t(k)] = blocks[size_t(k)];
            state.fileSlots[size_t(k)].path = paths[k];
        }
        // An empty string means the preparation accepted the files.
        EXPECT_EQ(prepareNandDownload(state, checked, false), QString());
        NandJob download{exchange, state, view, inputs, {}, oriole, records};
        nandDownload(download);
        return simulated.requests().mid(before);
    }
};

TEST_F(VarnelctlNand, InfoAndBadBlocksTellWhatTheNandHolds)
{
    const Ended info = run({"nand", "info", "--json"});
    EXPECT_EQ(info.exitCode, 0) << info.err.toStdString();
    const QJsonObject nand = info.json()["nand"].toObject();
    EXPECT_EQ(nand["blockSize"].toInt(), 16384);
    EXPECT_EQ(nand["totalBlocks"].toInt(), 64);
    EXPECT_EQ(nand["badBlockCount"].toInt(), 1);
    EXPECT_EQ(nand["fatStartBlock"].toInt(), 16);

    const Ended bad = run({"nand", "bad-blocks", "--json"});
    EXPECT_EQ(bad.exitCode, 0) << bad.err.toStdString();
    EXPECT_EQ(bad.json()["badBlocks"].toArray(), QJsonArray({5}));
}

TEST_F(VarnelctlNand, DownloadSendsTheWindowsPacketsAndReadGivesTheBlocksBack)
{
    const QString boot = file("boot.bin", 20000);
    const QString app = file("app.bin", 700);
    const Ended downloaded = run({"nand", "download", boot + "@2", app + "@10", "--json", "--quiet"});
    EXPECT_EQ(downloaded.exitCode, 0) << downloaded.err.toStdString();
    const QStringList ctl = simulated.requests();

    const QString output = dir.filePath("blocks.bin");
    const Ended read = run({"nand", "read", "2", "2", "-o", output, "--quiet"});
    EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
    const QByteArray blocks = readFile(output);
    // The 20000 bytes of boot.bin span blocks 2 and 3, so reading two blocks gives 32768 bytes:
    // the file, then 12768 bytes left at 0xFF.
    ASSERT_EQ(blocks.size(), 2 * 16384);
    EXPECT_EQ(blocks.left(20000), readFile(boot));
    EXPECT_EQ(blocks.mid(20000), QByteArray(2 * 16384 - 20000, char(0xFF)));

    // The third start block is unused, because only two files are given.
    EXPECT_EQ(ctl, windowRequests({boot, app}, {2, 10, 0}));
}

TEST_F(VarnelctlNand, EraseClearsItsRangeAndBadNumbersEndWithTwo)
{
    const QString boot = file("boot.bin", 300);
    ASSERT_EQ(run({"nand", "download", boot + "@3", "--quiet"}).exitCode, 0);
    EXPECT_EQ(run({"nand", "erase", "2", "4", "--quiet"}).exitCode, 0);
    const QString output = dir.filePath("erased.bin");
    ASSERT_EQ(run({"nand", "read", "3", "1", "-o", output, "--quiet"}).exitCode, 0);
    // Erasing from block 2 also clears the file downloaded at block 3, so that block reads as all
    // 0xFF.
    EXPECT_EQ(readFile(output), QByteArray(16384, char(0xFF)));

    // Each row must end with 2; among them, reading 0 blocks, reading 5 blocks from block 60 (65 >
    // 64), a download without @block, one at block 64 past the last block 63, and an unknown
    // subcommand.
    const QStringList refusals[] = {
        {"nand", "erase", "4", "2"},
        {"nand", "erase", "0", "64"},
        {"nand", "read", "0", "0", "-o", output},
        {"nand", "read", "60", "5", "-o", output},
        {"nand", "download", boot},
        {"nand", "download", boot + "@64"},
        {"nand", "frob"},
    };
    for (const QStringList &arguments : refusals) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        EXPECT_EQ(run(arguments).exitCode, 2);
    }
    // The flash program command on this NAND box ends with 4 instead.
    EXPECT_EQ(run({"program", boot}).exitCode, 4);
}

// A NAND that reports blocks of 0 bytes holds no file: the download is refused before it starts.
TEST_F(VarnelctlNand, ANandOfEmptyBlocksTakesNoFile)
{
    ASSERT_TRUE(simulated.setScenario(R"({"latencyUs": 0,
        "firmware": {"device": "0x0007", "version": "0x0101"},
        "nand": {"blockSize": 0, "totalBlocks": 64}})"));
    const Ended ended = run({"nand", "download", file("boot.img", 100) + "@1"});
    EXPECT_EQ(ended.exitCode, 2) << ended.err.toStdString();
    // With 0-byte blocks the flash holds nothing, so even 100 bytes at block 1 run past its end.
    EXPECT_TRUE(ended.err.contains("(100 bytes from block 1) runs past the end of the flash."))
        << ended.err.toStdString();
}
