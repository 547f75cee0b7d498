/*
 * Runs downloadWorker against the scripted box from ScriptedBoxRun and checks what it sends, what
 * it shows and prompts, what it logs and what run record it leaves. Each test writes files into
 * the fixture's directory, adds them to a DownloadJob with their start sectors, picks RunOptions
 * and calls start. start runs the worker inside asOperation, then checks that the gate is free and
 * that the display was restored once, or not at all for a stopped run. The device always has eight
 * 1 KB sectors, and the run's clock reads `now`, so a test sets the elapsed time by changing
 * `now`. Loops over cases reset the box, the display and the job before each case.
 */
#include "programming/DownloadEngine.h"

#include "checksum/FileChecksum.h"
#include "tests/programming/ScriptedBoxRun.h"
#include "tests/support/RecordFiles.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFileInfo>

namespace {
// Fills each byte with i * 7 + 1, truncated to a char, so byte 0 is always 1 and any prefix of a
// pattern equals a shorter pattern.
QByteArray pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + 1);
    return bytes;
}

// The opcodes and payload lengths of the requests, "D4:62" style, from the first `opcode` on.
QStringList requests(const std::vector<QByteArray> &packets, uint8_t from)
{
    QStringList out;
    bool on = false;
    for (const QByteArray &p : packets) {
        // Once `on` is set it stays set, so later packets with other opcodes are still listed.
        on = on || uint8_t(p[0]) == from;
        if (on)
            out << QString::asprintf("%02X:%d", uint8_t(p[0]), int(uint8_t(p[1])));
    }
    return out;
}
} // namespace

// Pins the device at 1 KB sectors and 8 KB of flash: valid start sectors are 0 to 7 and the flash
// holds 8192 bytes.
class DownloadEngineTest : public ScriptedBoxRun {
protected:
    void SetUp() override
    {
        ScriptedBoxRun::SetUp();
        device.name = "ORIOLE-8K";
        device.sectorSizeKB = 1;
        device.flashSizeKB = 8;
        // A fixed clock makes a run with no change to `now` take under one second, so transfer
        // time and rate are exact.
        run->clock = [this] { return now; };
    }
    QString addFile(const QByteArray &bytes, int sector)
    {
        // Names each file by its position in the job, so files added in one case never overwrite
        // each other.
        const QString path = dir.filePath(QString("file%1.bin").arg(job.size() + 1));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.close();
        job.append(path, sector);
        return path;
    }
    // Takes a pointer to a RunOptions member and enables only that operation.
    void runWith(int RunOptions::*only)
    {
        run->options = RunOptions::only(only);
        start();
    }
    void start()
    {
        asOperation([&] { downloadWorker(*run, job, device); });
        EXPECT_FALSE(gate.isBusy());
        // A stopped run leaves the display as it is; every other ending restores it exactly once.
        EXPECT_EQ(display.restored, run->stopped() ? 0 : 1);
    }

    CurrentDevice device;
    DownloadJob job;
    qint64 now = 1000;
};

TEST_F(DownloadEngineTest, ProgramSendsTheFirstByteWithTheAddressThenFullAndLastChunks)
{
    const struct {
        int size;
        QStringList data;
        // Only its sign is used: a negative value means the file fits in the first packet, so no
        // Auto Prog step appears.
        int finalAutoProg; // index in the MASTER texts of the chunk judged final
    } cases[] = {
        {63, {"D3:5", "D4:62", "D1:0"}, 2},
        {64, {"D3:5", "D4:62", "D4:1", "D1:0"}, 2},
        {1, {"D3:5", "D1:0"}, -1},
    };
    for (const auto &c : cases) {
        // Each case starts from a fresh box, display and job so that packets and texts from the
        // last case do not carry over.
        call<void (*)()>("ScriptedBoxReset")();
        display = RecordingDisplay();
        job.clear();
        addFile(pattern(c.size), 2);
        runWith(&RunOptions::checkProgram);
        // The first byte goes with the address in D3, then D4 chunks carry up to 62 bytes each: 63
        // bytes gives 1 + 62, 64 gives 1 + 62 + 1, and 1 byte needs no D4 at all.
        EXPECT_EQ(requests(sent(), 0xD3).mid(0, c.data.size()), c.data) << c.size;
        // Skips everything before the F0 request, so this D3 is the one from this run.
        const QByteArray first = sent()[size_t(requests(sent(), 0xF0).indexOf("D3:5"))];
        // Sector 2 of 1 KB starts at 2048 = 0x800, which is 00 08 00 00 little-endian, and
        // pattern's first byte is 01.
        EXPECT_EQ(first.mid(2), QByteArray::fromHex("0008000001")) << "sector 2 of 1 KB, then the first byte";
        const QStringList expected =
            c.finalAutoProg < 0 ? QStringList{"Read ID  → OK!", "Program Enable  → OK!", "Auto Addr Prog  → OK!",
                                              "Program Disable  → OK!", "Program Complete  → OK!"}
                                : QStringList{"Read ID  → OK!",   "Program Enable  → OK!",  "Auto Addr Prog  → OK!",
                                              "Auto Prog  → OK!", "Program Disable  → OK!", "Program Complete  → OK!"};
        EXPECT_EQ(display.masterTexts, expected) << c.size;
        // The final step line always reports the full file size as written.
        EXPECT_EQ(display.stepLines.last(), QString("Write: %1/%1[byte]").arg(c.size));
    }
}

TEST_F(DownloadEngineTest, VerifyOfWholeChunksHasNoPartialChunkAndComparesChecksums)
{
    addFile(pattern(124), 0);
    const uint32_t sum = checksum::update(checksum::kInitial, pattern(124).constData(), 124);
    // Scripts the box's answer at the end of the verify with the checksum of the file's 124 bytes,
    // so the comparison passes.
    verifyEndAnswers(sum);
    display.checksum = true;
    runWith(&RunOptions::checkVerify);
    // 124 bytes split into exactly two 62-byte A6 chunks, with no shorter remainder chunk.
    EXPECT_EQ(requests(sent(), 0xA5), (QStringList{"A5:8", "A6:62", "A6:62", "A7:0", "A8:0"}));
    const QString sumText = "CheckSum(" + checksum::text(sum) + ")  → OK!";
    EXPECT_EQ(display.masterTexts.mid(1),
              (QStringList{"Verify Set Addr  → OK!", "Verify Data  → OK!", sumText, "Verify Complete  → OK!"}));
    EXPECT_EQ(display.fileChecksums, (std::vector<std::pair<int, uint32_t>>{{0, sum}})) << "shown at the start";
    // Per-file progress for file 0 goes 0, 50, 100, one step for each of the two chunks.
    EXPECT_EQ(display.fileProgress, (std::vector<std::pair<int, int>>{{0, 0}, {0, 50}, {0, 100}}));
}

TEST_F(DownloadEngineTest, ChecksumMismatchFailsTheSocketWithItsValue)
{
    addFile(pattern(10), 0);
    // The box answers with a checksum of 0, which cannot match the file's own checksum.
    verifyEndAnswers(0);
    display.checksum = true;
    runWith(&RunOptions::checkVerify);
    // The socket's text carries the value the box reported, not the expected one.
    EXPECT_EQ(display.texts[3], "CheckSum(00000000)  → ERROR!");
    EXPECT_EQ(prompter.texts().first(), "All Chips are Error!(CheckSum Error)\r\nCheck your Varnel!");
}

TEST_F(DownloadEngineTest, TotalProgressFollowsThePhaseShares)
{
    addFile(pattern(124), 0);
    // Runs several operations in one batch so that the total progress moves through each phase's
    // share.
    run->options = RunOptions{0, 1, 1, 1, 0};
    start();
    EXPECT_EQ(display.total, (std::vector<int>{0, 10, 45, 80, 90, 100}));
    // With no time elapsed, the time reads "< 1 sec" and the rate equals the bytes written, 124.
    EXPECT_TRUE(logText().contains("\r\n\r\n => Files Download Finish!\r\n\r\nTotal Transfer Time < 1 sec\r\n"
                                   "\r\nTransfer Rate  =  124 byte/sec\r\n"));
    EXPECT_EQ(prompter.texts(), QStringList{"Finish!!\r\nFiles Transfer Time < 1 sec (124 byte/sec)\r\n"});
}

TEST_F(DownloadEngineTest, TransferTimeAndRateInWholeSeconds)
{
    addFile(pattern(1000), 0);
    addFile(pattern(2000), 1);
    // The first step line moves the clock three seconds on, so the whole transfer takes 3 seconds.
    display.onStepLine = [this](const QString &) { now = 1003; };
    runWith(&RunOptions::checkProgram);
    // 1000 + 2000 bytes in 3 seconds gives 1000 byte/sec.
    EXPECT_EQ(prompter.texts(), QStringList{"Finish!!\r\nFiles Transfer Time = 3 sec (1000 byte/sec)\r\n"});
    EXPECT_TRUE(logText().contains("\r\nTotal Transfer Time = 3 sec\r\n\r\nTransfer Rate  =  1000 byte/sec\r\n"));
}

// Every file is read and checked before anything goes to the box: a refusal sends nothing, so
// no step that went well can be shown as failed.
TEST_F(DownloadEngineTest, StartSectorChecks)
{
    // Cases, traced with 1 KB sectors: 1025 bytes at sector 0 also fill sector 1, so the next file
    // must start at 2 or later; sectors 8 and -1 fall outside 0..7; 8193 bytes exceed 8192; 5 *
    // 1024 + 4000 = 9120 and 7 * 1024 + 1025 = 8193 both pass 8192.
    const struct {
        std::vector<std::pair<int, int>> files; // size, start sector
        QString box;
        const char *log;
    } cases[] = {
        {{{1025, 0}, {10, 1}},
         "Start Sector Number를 기입하시오!\r\n(2번째 Write File의 Start Sector Number는 2 이상이어야 함!!!)",
         "Start Sector Number is over!\r\n\t2번째 Write File의 Start Sector Number는 2 이상이어야 함!!!\r\n\r\n"},
        {{{10, 8}}, "Start Sector Number를 기입하시오! (0~7)", "Start Sector Number is over!\r\n"},
        {{{10, -1}}, "Start Sector Number를 기입하시오! (0~7)", "Start Sector Number is over!\r\n"},
        {{{8193, 0}},
         "Download File Size is over!",
         "Download File Size is over!\r\n  -> File Size = 8193, Internal Flash Size = 8192\r\n"},
        {{{5000, 0}, {4000, 5}},
         "Download File runs past the end of the flash!\r\n",
         "  -> Start Sector = 5, File Size = 4000, Internal Flash Size = 8192\r\n"},
        {{{0, 0}}, "", "Download File is empty! <- "},
        {{{1025, 7}},
         "Download File runs past the end of the flash!\r\n",
         "  -> Start Sector = 7, File Size = 1025, Internal Flash Size = 8192\r\n"},
        {{{10, 0}, {10, 9}}, "Start Sector Number를 기입하시오! (0~7)", "Start Sector Number is over!\r\n"},
    };
    for (const auto &c : cases) {
        call<void (*)()>("ScriptedBoxReset")();
        display = RecordingDisplay();
        prompter.clear();
        job.clear();
        for (const auto &[size, sector] : c.files)
            addFile(pattern(size), sector);
        const QByteArray before = logText();
        // Auto with Erase All: the whole flash would be erased first if the files came later.
        run->options = RunOptions{0, 1, 1, 0, 1};
        start();
        const QStringList shown = prompter.texts();
        // Each refusal shows exactly one prompt.
        ASSERT_EQ(shown.size(), 1);
        // An empty box text stands for the empty-file case, and a text ending in CRLF only has to
        // match the start of the prompt, since the real prompt goes on after it.
        if (c.box.isEmpty())
            EXPECT_TRUE(shown[0].startsWith("Download File is empty!\r\n")) << shown[0].toStdString();
        else if (c.box.endsWith("\r\n"))
            EXPECT_TRUE(shown[0].startsWith(c.box)) << shown[0].toStdString();
        else
            EXPECT_EQ(shown[0], c.box);
        // Looks only at what this case added to the log.
        const QByteArray tail = logText().mid(before.size());
        EXPECT_TRUE(tail.contains(c.log)) << tail.toStdString();
        EXPECT_TRUE(tail.endsWith("\t +  Error!\r\n\t ->  Exit Download!\r\n")) << tail.toStdString();
        // The worker refused before sending anything, even though Erase All was selected.
        EXPECT_TRUE(sent().empty()) << "nothing sent";
        EXPECT_EQ(run->record.ending, RunRecord::Ending::Refused);
    }
    // Refused before any chip was touched: nothing is counted and no socket is marked.
    EXPECT_EQ(tally.counts(), (TallyCounts{}));
    EXPECT_TRUE(display.counters.empty());
    EXPECT_EQ(display.texts[0], QString());
}

// A record file's data go where its addresses say: its sectors are erased, and programming and
// verifying start at its lowest address, so the chips report the checksum the list and Tallwick
// show for the file.
TEST_F(DownloadEngineTest, RecordFilesProgramFromTheirLowestAddressOrAreRefusedBeforeAnyChip)
{
    // 3 bytes at 0x0A10: in sector 2 of 1 KB.
    const QString hex = dir.filePath("app.hex");
    // 0x0A10 = 2576, and 2576 / 1024 gives sector 2, although the job asks for sector 0.
    writeFile(hex, recordfiles::hexFile(0x0A10, "abc"));
    job.append(hex, 0);
    const uint32_t sum = checksum::update(checksum::kInitial, "abc", 3);
    verifyEndAnswers(sum);
    display.checksum = true;
    run->options = RunOptions{0, 1, 1, 1, 0};
    start();
    // The job's start sector is replaced by the one taken from the record's lowest address.
    EXPECT_EQ(job.startSectors[0], 2);
    const QStringList packets = requests(sent(), 0xF0);
    // The erase is for sector 2, at address 0x800.
    EXPECT_EQ(sent()[size_t(packets.indexOf("C1:4"))].mid(2), QByteArray::fromHex("00080000")) << "sector 2 erased";
    // Programming starts at 0x0A10, little-endian, and carries the first byte 'a' (0x61).
    EXPECT_EQ(sent()[size_t(packets.indexOf("D3:5"))].mid(2), QByteArray::fromHex("100A000061"));
    EXPECT_EQ(sent()[size_t(packets.indexOf("D4:2"))].mid(2), QByteArray("bc"));
    // The verify covers address 0x0A10 and a length of 3.
    EXPECT_EQ(sent()[size_t(packets.indexOf("A5:8"))].mid(2), QByteArray::fromHex("100A000003000000"));
    EXPECT_EQ(display.stepLines.last(), "Verify: 3/3[byte]");
    EXPECT_EQ(display.fileChecksums, (std::vector<std::pair<int, uint32_t>>{{0, sum}}));
    EXPECT_EQ(display.texts[0], "Verify Complete  → OK!");
    EXPECT_EQ(run->record.files[0].checksum, sum);
    EXPECT_EQ(run->record.files[0].size, 3);

    call<void (*)()>("ScriptedBoxReset")();
    display = RecordingDisplay();
    prompter.clear();
    // Adds a digit before each line end so the record's stated length no longer matches its bytes,
    // which makes the file refused.
    writeFile(hex, recordfiles::hexRecord(0, 0, "abc").replace("\r\n", "0\r\n"));
    runWith(&RunOptions::checkProgram);
    EXPECT_EQ(prompter.texts(), QStringList{"Download File is refused!\r\n\r\n" + QDir::toNativeSeparators(hex)
                                            + ":1: record length does not match its byte count"});
    EXPECT_TRUE(logText().contains("Download File is refused! <- "));
    EXPECT_TRUE(sent().empty()) << "nothing sent";
}

TEST_F(DownloadEngineTest, EraseAllAloneStillChecksAndOpensTheFiles)
{
    addFile(pattern(10), 0);
    runWith(&RunOptions::checkEraseAll);
    const QStringList packets = requests(sent(), 0xC0);
    // All 8 sectors are erased even though the file needs only one.
    EXPECT_EQ(packets.count("C1:4"), 8);
    EXPECT_EQ(packets.last(), "A8:0");
    // Three requests per sector and then a final A8 give 8 * 3 + 1.
    EXPECT_EQ(packets.size(), 8 * 3 + 1);
    EXPECT_EQ(display.texts[0], "  → OK!");
    EXPECT_EQ(display.total, (std::vector<int>{0, 25, 50, 75, 100, 0}));
    EXPECT_EQ(display.stepLines.last(), "Sector[07] Erased");
    const QByteArray text = logText();
    EXPECT_TRUE(text.contains("☞ Total Erase Sector Count = 8\r\n"));
    EXPECT_TRUE(text.contains("\t\tSector[07] erased!\r\n\r\nErase All Complete!\r\n"));
    EXPECT_TRUE(text.contains(" <<<<<<<< 1th File Write >>>>>>>> \r\n\r\n ☞ <"));
}

TEST_F(DownloadEngineTest, BlankCheckOnlyWithErasedSectorsOrAlone)
{
    addFile(pattern(2048), 3);
    // With no erase selected, no blank check request may be sent.
    run->options = RunOptions{1, 1, 0, 0, 0}; // blank check with programming, without erase
    start();
    EXPECT_FALSE(requests(sent(), 0xA0).contains("A9:8"));

    call<void (*)()>("ScriptedBoxReset")();
    display = RecordingDisplay();
    run->options = RunOptions{1, 0, 0, 1, 0};
    start();
    // The 2048-byte file at sector 3 covers sectors 3 and 4, and each is erased and then
    // blank-checked.
    EXPECT_EQ(requests(sent(), 0xC0).join(' '), "C0:0 C1:4 C6:0 A9:8 C0:0 C1:4 C6:0 A9:8 A8:0");

    call<void (*)()>("ScriptedBoxReset")();
    display = RecordingDisplay();
    prompter.clear();
    runWith(&RunOptions::checkBlank);
    // On its own, the blank check covers all 8 sectors and leaves total progress untouched.
    EXPECT_EQ(requests(sent(), 0xA0).count("A9:8"), 8);
    EXPECT_EQ(display.texts[0], "Blank Check Complete  → OK!");
    EXPECT_EQ(prompter.texts(), QStringList{"Blank Check Complete!"});
    EXPECT_TRUE(display.total.empty());
}

// The run reads its files once, at its start: a file shortened or replaced on disk meanwhile
// changes neither what goes to the chips nor what the verify and the record compare.
TEST_F(DownloadEngineTest, FileChangedDuringTheRunChangesNothingTheRunDoes)
{
    const QByteArray original = pattern(3000);
    const QString path = addFile(original, 0);
    const uint32_t sum = checksum::update(checksum::kInitial, original.constData(), size_t(original.size()));
    verifyEndAnswers(sum);
    display.checksum = true;
    // Rewrites the file only while it still has its original size, so the change happens once, at
    // the first step line.
    display.onStepLine = [&](const QString &) {
        if (QFileInfo(path).size() == original.size())
            writeFile(path, QByteArray(5000, 'x'));
    };
    run->options = RunOptions{0, 1, 1, 0, 0};
    start();
    QByteArray programmed;
    QByteArray verified;
    // Rebuilds the data the box received: the last byte of the D3 packet, then each D4 and A6
    // payload after its two header bytes.
    for (const QByteArray &p : sent()) {
        if (uint8_t(p[0]) == 0xD3)
            programmed += p.right(1);
        else if (uint8_t(p[0]) == 0xD4)
            programmed += p.mid(2);
        else if (uint8_t(p[0]) == 0xA6)
            verified += p.mid(2);
    }
    EXPECT_EQ(programmed, original);
    EXPECT_EQ(verified, original);
    EXPECT_EQ(display.texts[6], "Verify Complete  → OK!");
    ASSERT_EQ(run->record.files.size(), 1);
    // The record keeps the size and checksum read at the start, not those of the 5000-byte file
    // now on disk.
    EXPECT_EQ(run->record.files[0].size, 3000);
    EXPECT_EQ(run->record.files[0].checksum, sum);
    EXPECT_EQ(run->record.ending, RunRecord::Ending::Finished);
}

TEST_F(DownloadEngineTest, StoppedRunEndsWithoutAnotherExchangeOrUpdate)
{
    addFile(pattern(4000), 0);
    std::stop_source stop;
    run->stop = stop.get_token();
    int updates = 0;
    display.onStepLine = [&](const QString &) {
        // The stop is requested during the third step line, after two chunks have gone out.
        if (++updates == 3)
            stop.request_stop();
    };
    runWith(&RunOptions::checkProgram);
    // After the stop, no further packet is sent.
    EXPECT_EQ(requests(sent(), 0xD3).size(), 3) << "D3 and two chunks, then nothing";
    EXPECT_TRUE(prompter.shown().isEmpty());
    EXPECT_TRUE(display.counters.empty());
    // The log tells what stopped it; the chips it was working on are unfinished, not failed, and
    // a stopped run counts none, as a window closed during its run never counts it.
    EXPECT_TRUE(logText().endsWith("\t +  Stopped: the download window was closed during the run!\r\n"
                                   "\t ->  Exit Download!\r\n"));
    EXPECT_EQ(tally.counts(), (TallyCounts{}));
    EXPECT_EQ(run->record.ending, RunRecord::Ending::Stopped);
    for (const RunRecord::Socket &socket : run->record.sockets) {
        EXPECT_EQ(socket.result, RunRecord::Result::Unfinished);
        EXPECT_TRUE(socket.failedStep.isEmpty());
    }
}

// Another program may load other firmware between two runs: every run asks the box first and
// goes no further when it runs other firmware than the window was opened for.
TEST_F(DownloadEngineTest, BoxRunningOtherFirmwareRefusesTheRunBeforeAnythingElse)
{
    addFile(pattern(100), 0);
    run->box = ConfirmedBox{{0x0005, 0x0103}, "ORIOLE-128K"};
    // Scripts an identity answer that differs from the confirmed box, so the very first exchange
    // refuses the run.
    const uint8_t identity[] = {0xF0, 7, 0x05, 0x00, 0x02, 0x01, 0, 0, 0};
    call<void (*)(const uint8_t *, int)>("ScriptedBoxAnswer")(identity, int(sizeof identity));
    runWith(&RunOptions::checkProgram);
    // Only the identity request goes out.
    EXPECT_EQ(requests(sent(), 0xF0), QStringList{"F0:0"});
    EXPECT_EQ(prompter.texts(), QStringList{"The box runs other firmware than when it was checked!\r\n\r\n"
                                            "Now: device 0x0005 version 1.02\r\n"
                                            "Checked: ORIOLE-128K (0x0005) version 1.03\r\n\r\n"
                                            "Nothing else was sent to the box. Check it again with RUN before "
                                            "the next operation."});
    EXPECT_TRUE(logText().contains("The box runs other firmware! <- device 0x0005 version 1.02, not ORIOLE-128K "
                                   "(0x0005) version 1.03\r\n"));
    EXPECT_EQ(run->record.ending, RunRecord::Ending::Refused);
    EXPECT_EQ(tally.counts(), (TallyCounts{}));
    EXPECT_EQ(display.texts[0], QString());
}

// A batch of wrong or absent chips counts: a Program run that no socket survives counts every
// socket failed, in the tally and the socket yields.
TEST_F(DownloadEngineTest, ProgramRunThatNoSocketSurvivesCountsEverySocketFailed)
{
    addFile(pattern(100), 0);
    // Scripts a read-ID answer that no socket accepts, so every socket fails at Read ID.
    const uint8_t ids[] = {0xA0, 7, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11};
    call<void (*)(const uint8_t *, int)>("ScriptedBoxAnswer")(ids, int(sizeof ids));
    runWith(&RunOptions::checkProgram);
    EXPECT_EQ(prompter.texts(), QStringList{"All Chips are Error!(Read ID Error)\r\nCheck your Varnel!"});
    EXPECT_EQ(tally.counts(), (TallyCounts{7, 0, 7}));
    // Each socket's yield records exactly one failure.
    for (const SocketYield &yield : tally.yields())
        EXPECT_EQ(yield.failed, 1u);
    EXPECT_EQ(run->record.sockets[3].failedStep, "Read ID");
    EXPECT_EQ(run->record.ending, RunRecord::Ending::Failed);
}
