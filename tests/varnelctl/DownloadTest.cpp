/*
 * Runs varnelctl's program, verify, erase-all and blank-check commands against the simulated box
 * and checks exit codes, the JSON result and the per-socket statuses. Above all, it checks that
 * each command sends exactly the packets the download window's engine sends for the same job.
 * windowRequests reruns a job with that engine inside the test process, on a fresh simulated
 * state, and returns only the requests it added, so the two lists compare one to one. Bad or
 * contradictory input must end with exit code 2 before any chip is touched.
 */
#include "tests/varnelctl/CtlFixture.h"

#include "catalogue/CurrentDevice.h"
#include "link/LinkDriver.h"
#include "link/MessageLog.h"
#include "programming/DownloadEngine.h"
#include "programming/EraseAll.h"
#include "tests/programming/RecordingDisplay.h"
#include "tests/support/ScriptedPrompter.h"

#include <QJsonArray>
#include <QRegularExpression>

// The default box runs ORIOLE-128K (16 KB sectors, 128 KB flash) with good chips in all seven
// sockets.
class VarnelctlDownload : public CtlFixture {
protected:
    // The statuses array of a JSON result as strings, one per socket in order.
    static QStringList socketStatuses(const QJsonObject &result)
    {
        QStringList statuses;
        for (const QJsonValue status : result["statuses"].toArray())
            statuses << status.toString();
        return statuses;
    }

    // The same job as the download window runs it: the engine in this process, on a new box.
    QStringList windowRequests(const DownloadJob &files, const RunOptions &options, bool checksum,
                               void (*work)(RunContext &, DownloadJob &, const CurrentDevice &) = downloadWorker)
    {
        // A new state keeps earlier runs' chip contents from changing what the engine does. Only
        // requests after "before" are returned, since the log spans every run.
        simulated.useNewState();
        const qsizetype before = simulated.requests().size();
        LinkDriver driver;
        EXPECT_TRUE(driver.bind(QString(), dist("libQuellink.so")));
        MessageLog log;
        ScriptedPrompter prompter;
        RecordingDisplay display;
        display.checksum = checksum;
        ResultTally tally;
        RecordKeeper records(dir.filePath("window records"));
        RunContext run(driver, log, prompter, "Varnel", display, tally, records);
        run.options = options;
        // The default box's device built by hand: number 0x0005, version 0x0102, 16 KB sectors and
        // 128 KB of flash. The last three values are passed as they stand.
        CurrentDevice device{0x0005, 0x0102, "ORIOLE-128K", 16, 128, 0x22, 0x1C, 0x6E};
        run.box = ConfirmedBox{{device.number, device.version}, device.name};
        DownloadJob job = files;
        // RUN asks the box what it runs first.
        Exchange exchange(driver, log);
        // Asking first keeps the window's list alike with the command's from the first request on.
        askWhatTheBoxRuns(exchange);
        // work is downloadWorker unless a test passes another worker, as the erase-all test does.
        work(run, job, device);
        return simulated.requests().mid(before);
    }
};

TEST_F(VarnelctlDownload, ProgramWithVerifySendsTheWindowsPacketsAndTellsEverySocket)
{
    const QString boot = file("boot.bin", 20000);
    const QString app = file("app.bin", 1000);
    const Ended ended =
        run({"program", "--erase", "sectors", "--verify", "--checksum", "--json", "--quiet", app + "@2", boot + "@0"});
    EXPECT_EQ(ended.exitCode, 0) << ended.err.toStdString();
    EXPECT_TRUE(ended.err.isEmpty() || ended.err.contains("Finish!!")) << ended.err.toStdString();
    const QJsonObject result = ended.json();
    EXPECT_EQ(result["result"].toString(), "good");
    EXPECT_EQ(socketStatuses(result), QStringList(7, "Verify Complete  → OK!"));
    const QJsonArray files = result["files"].toArray();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0]["path"].toString(), boot);
    EXPECT_EQ(files[0]["startSector"].toInt(), 0);
    EXPECT_EQ(files[1]["startSector"].toInt(), 2);
    // The checksum comes back as an 8-character string.
    EXPECT_EQ(files[0]["checksum"].toString().size(), 8);

    const QStringList ctl = simulated.requests();
    DownloadJob job;
    job.append(boot, 0);
    job.append(app, 2);
    RunOptions options = RunOptions::only(&RunOptions::checkProgram);
    // The window's options for the same job: Program alone, then erase and verify switched on. The
    // checksum request goes through the display's flag.
    options.checkErase = 1;
    options.checkVerify = 1;
    // The command's requests must equal the engine's, packet for packet.
    EXPECT_EQ(ctl, windowRequests(job, options, true));
}

TEST_F(VarnelctlDownload, SocketFaultFailsThatSocketInTheJsonAndEndsWithOne)
{
    // Socket 3 faults when programming address 0, and the other six must still pass.
    ASSERT_TRUE(simulated.setScenario(
        R"({"latencyUs": 0, "faults": {"socketFaults": [{"socket": 3, "operation": "program", "address": 0}]}})"));
    const Ended ended = run({"program", "--no-verify", "--json", file("a.bin", 300)});
    // One failed socket makes the whole run exit with 1 and result failed.
    EXPECT_EQ(ended.exitCode, 1);
    const QJsonObject result = ended.json();
    EXPECT_EQ(result["result"].toString(), "failed");
    const QJsonArray sockets = result["sockets"].toArray();
    ASSERT_EQ(sockets.size(), 7);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sockets[i]["result"].toString(), i != 3 ? "good" : "failed");
    }
    // Socket index 3 is named PACK-3 in the JSON.
    EXPECT_EQ(sockets[3]["socket"].toString(), "PACK-3");
    const QStringList statuses = socketStatuses(result);
    ASSERT_EQ(statuses.size(), 7);
    EXPECT_TRUE(statuses[3].endsWith("  → ERROR!"));
    EXPECT_EQ(statuses[0], "Program Complete  → OK!");
    EXPECT_EQ(result["counts"].toObject(), QJsonObject({{"total", 7}, {"success", 6}, {"fail", 1}}));
    // Progress went to standard error as plain lines naming their phase, the result alone to
    // standard output.
    EXPECT_TRUE(ended.err.startsWith("erase 0%\nerase ")) << ended.err.toStdString();
    // Progress lines read "phase N%", erase first and program later reaching 100%.
    EXPECT_TRUE(ended.err.contains("\nprogram 100%\n")) << ended.err.toStdString();
}

// The issue's fault: over sectors holding other data, a plain program printed "good" and the next
// verify failed every chip.
TEST_F(VarnelctlDownload, PlainProgramErasesAndVerifiesSoTheNextVerifyPasses)
{
    const QString fw = file("fw.bin", 5000);
    // Fills the first sectors with 0x0F bytes, so the plain program below meets sectors that
    // aren't blank.
    ASSERT_EQ(run({"program", "--erase", "sectors", "--quiet", file("other.bin", QByteArray(5000, '\x0F'))}).exitCode,
              0);
    const qsizetype before = simulated.requests().size();
    const Ended programmed = run({"program", "--json", "--quiet", fw});
    EXPECT_EQ(programmed.exitCode, 0) << programmed.err.toStdString();
    const QJsonObject result = programmed.json();
    EXPECT_EQ(socketStatuses(result), QStringList(7, "Verify Complete  → OK!"));
    // A plain program defaults to erase, program and verify, without erase-all, blank check or
    // checksum.
    EXPECT_EQ(result["options"].toObject(), QJsonObject({{"eraseAll", false},
                                                         {"erase", true},
                                                         {"blankCheck", false},
                                                         {"program", true},
                                                         {"verify", true},
                                                         {"checksum", false}}));
    const QStringList programming = simulated.requests().mid(before);

    const Ended verified = run({"verify", "--checksum", "--quiet", fw});
    // The next verify passes, so the bytes the plain program wrote are on every chip.
    EXPECT_EQ(verified.exitCode, 0) << verified.out.toStdString();
    DownloadJob job;
    job.append(fw, 0);
    // RunOptions{} holds the window's default steps, the same steps as the command's plain
    // program.
    EXPECT_EQ(programming, windowRequests(job, RunOptions{}, false)) << "the window's Program with its default steps";
}

TEST_F(VarnelctlDownload, NoEraseNoVerifyOnlyPrograms)
{
    const Ended ended = run({"program", "--no-erase", "--no-verify", "--json", "--quiet", file("a.bin", 3000)});
    EXPECT_EQ(ended.exitCode, 0) << ended.err.toStdString();
    const QJsonObject options = ended.json()["options"].toObject();
    EXPECT_FALSE(options["erase"].toBool());
    EXPECT_FALSE(options["verify"].toBool());
    const QStringList requests = simulated.requests();
    // Requests beginning d4 count as programming here, and at least one must have been sent.
    EXPECT_TRUE(requests.filter(QRegularExpression("^d4 ")).size() > 0) << "programmed";
    // Sector Erase Enable, Erase, Disable; Verify Set Address, Data, End.
    EXPECT_TRUE(requests.filter(QRegularExpression("^(c0|c1|c6|a5|a6|a7) ")).isEmpty())
        << requests.join('\n').toStdString();
}

TEST_F(VarnelctlDownload, ContradictingOrSkippedStepsAreRefusedBeforeTheBoxIsTouched)
{
    const QString good = file("good.bin", 100);
    const struct {
        QStringList options;
        const char *says;
    } refusals[] = {
        {{"--no-erase", "--erase", "sectors"}, "--no-erase and --erase"},
        {{"--no-erase", "--erase", "all"}, "--no-erase and --erase"},
        {{"--no-verify", "--verify"}, "--no-verify and --verify"},
        {{"--checksum", "--no-verify"}, "--checksum compares after verifying; drop --no-verify."},
        {{"--blank-check", "--no-erase"}, "--blank-check checks each sector as it is erased"},
        {{"--blank-check", "--erase", "all"}, "--blank-check checks each sector as it is erased"},
    };
    for (const auto &refusal : refusals) {
        SCOPED_TRACE(refusal.options.join(' ').toStdString());
        const Ended ended = run(QStringList{"program"} + refusal.options + QStringList{good});
        EXPECT_EQ(ended.exitCode, 2);
        EXPECT_TRUE(ended.err.contains(refusal.says)) << ended.err.toStdString();
        // An empty trace on the simulated box means the command refused before opening the link.
        EXPECT_TRUE(simulated.traceLines().isEmpty()) << simulated.traceLines().join('\n').toStdString();
    }
}

TEST_F(VarnelctlDownload, BadInputEndsWithTwoBeforeAnyChipIsTouched)
{
    const QString good = file("good.bin", 100);
    const QString empty = file("empty.bin", 0);
    const QString big = file("big.bin", 20000);
    // With 8 sectors of 16 KB, numbered 0 to 7, 20000 bytes need two sectors. At @7 the file would
    // need sector 8, and at @0 it covers sectors 0 and 1, overlapping the file at @1.
    const QStringList refusals[] = {
        {"program", dir.filePath("missing.bin")},
        {"program", empty},
        {"program", good + "@x"},
        {"program", good + "@8"},             // past the last of 8 sectors
        {"program", big + "@7"},              // two sectors from the last one
        {"program", big + "@0", good + "@1"}, // the second starts inside the first
        {"program", "--erase", "some", good},
        {"verify"},
        {"erase-all", good},
    };
    for (const QStringList &arguments : refusals) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Ended ended = run(arguments);
        EXPECT_EQ(ended.exitCode, 2) << ended.err.toStdString();
        // The box may be asked what it runs before the input is rejected, but it may receive
        // nothing else.
        expectOnlyIdentifyRequests();
    }
    // A script asking for JSON gets its object for bad input too.
    const Ended json = run({"program", "--json", good + "@8"});
    EXPECT_EQ(json.exitCode, 2);
    EXPECT_EQ(json.json()["result"].toString(), "usage");
}

TEST_F(VarnelctlDownload, BlankCheckAndEraseAllTellEverySocketAndSendTheWindowsPackets)
{
    const Ended erased = run({"erase-all", "--json"});
    EXPECT_EQ(erased.exitCode, 0) << erased.err.toStdString();
    const QStringList erasing = simulated.requests();
    const Ended blank = run({"blank-check", "--json"});
    EXPECT_EQ(blank.exitCode, 0) << blank.err.toStdString();
    EXPECT_EQ(socketStatuses(blank.json()), QStringList(7, "Blank Check Complete  → OK!"));
    // The request log keeps growing across runs, so each command's share is cut out by the sizes
    // of the lists before it.
    const QStringList checking = simulated.requests().mid(erasing.size());
    const Ended verified = run({"verify", "--checksum", "--json", file("blank.bin", 100) + "@1"});
    // Verifying a pattern file against freshly erased chips must fail with exit code 1.
    EXPECT_EQ(verified.exitCode, 1) << "an erased chip holds no file";
    const QStringList verifying = simulated.requests().mid(erasing.size() + checking.size());

    EXPECT_EQ(erasing, windowRequests({}, RunOptions::only(&RunOptions::checkEraseAll), false,
                                      [](RunContext &run, DownloadJob &, const CurrentDevice &device) {
        eraseAllWorker(run, device);
              }));
    EXPECT_EQ(checking, windowRequests({}, RunOptions::only(&RunOptions::checkBlank), false));
    DownloadJob job;
    job.append(dir.filePath("blank.bin"), 1);
    EXPECT_EQ(verifying, windowRequests(job, RunOptions::only(&RunOptions::checkVerify), true));

    ASSERT_TRUE(simulated.setScenario(R"({"latencyUs": 0, "devices": [{"number": "0x0005", "name": "ORIOLE NAND",
        "family": "nand"}], "firmware": {"device": "0x0007", "version": "0x0101"}})"));
    simulated.useNewState();
    const Ended nand = run({"blank-check"});
    // The scenario gives device 0x0005 the NAND family and the firmware another device, and on
    // this box the blank check ends with exit code 4.
    EXPECT_EQ(nand.exitCode, 4) << nand.err.toStdString();
}
