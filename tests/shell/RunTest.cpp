/*
 * Exercises RUN on the main window against the simulated box: the identification exchange, the
 * questions the prompter answers, firmware loading with its wire traffic, counters and records,
 * and which device window opens. Each test sets a scenario, adds images, opens the window and
 * clicks RUN. The SetUp watcher notes every download or NAND window into opened and rejects it, so
 * tests compare that list and read the log, the trace and the records folder afterwards. Looping
 * tests reset the window, prompter, simulated state and Device folder so each case starts alone.
 */
#include "tests/support/KeyboardFocus.h"
#include "tests/support/RecordLines.h"
#include "tests/support/RecordTable.h"
#include "link/BoxIdentity.h"
#include "tests/support/Readable.h"
#include "tests/shell/ShellFixture.h"
#include "nand/ui/NandFlashManagementIds.h"
#include "programming/ui/DownWindowIds.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {
// The device windows, by the object names they carry.
const QString kDownWindow = controlName(DownWindowId::Dialog);
// Compared with each modal's objectName, so a window counts only when its object name matches
// exactly.
const QString kNandWindow = controlName(NandFlashManagementId::Dialog);
} // namespace

// RUN against the simulated box: identification, the questions and opening the device window.
class Run : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // Closes every device window that opens modally and notes its id.
        watchModalDialogs([this](QDialog *modal) {
            // Any other modal is left alone, so prompts still go to the fixture's prompter.
            if (modal->objectName() == kDownWindow || modal->objectName() == kNandWindow) {
                opened << modal->objectName();
                modal->reject();
            }
        });
    }

    // Builds a scenario with no latency in which the box reports the given device and firmware
    // version, for example 0x0005 and 0x0102 as 5 and 258.
    void boxRuns(uint16_t device, uint16_t version)
    {
        setScenario(QString(R"({"latencyUs": 0, "firmware": {"device": %1, "version": %2, "size": 4096}})")
                        .arg(device)
                        .arg(version)
                        .toUtf8());
    }

    void clickRun()
    {
        // Runs through the click and then checks runAnswered as a non-fatal expectation, so the
        // test can go on to check what follows.
        control<QPushButton>(VarnelDlgId::Run)->click();
        EXPECT_TRUE(runAnswered());
    }
    // Loading has ended whole, its record kept, once RUN can be pressed again.
    bool loadingEnds()
    {
        return QTest::qWaitFor([&] { return control<QPushButton>(VarnelDlgId::Run)->isEnabled(); }, 20000);
    }
    // Keeps only the trace lines sent to the box, in order, for comparing the wire exchange.
    QStringList txLines()
    {
        QStringList lines;
        for (const QByteArray &line : trace().split('\n'))
            if (line.startsWith("TX"))
                lines << QString::fromLatin1(line);
        return lines;
    }

    // Waits as QTRY_COMPARE would, but a time-out fails the test: under GoogleTest a failed
    // QTRY_ macro only returns from the test, which then passes.
    bool statusBecomes(const QString &text)
    {
        return QTest::qWaitFor([&] { return control<QLabel>(VarnelDlgId::SecondLine)->text() == text; }, 20000);
    }
    // Compares the whole list, so the order and the number of opened windows both count; the
    // time-out can be raised for long loads.
    bool opens(const QStringList &windows, int timeoutMs = 20000)
    {
        return QTest::qWaitFor([&] { return opened == windows; }, timeoutMs);
    }

    static QString versionText()
    {
        // The question for a box at 1.02 and an image at 1.03; scenarios without a firmware entry
        // still meet it against a 1.03 image in the tests below.
        return "Varnel의 버전은 1.02\r\nPC Program의 버전은 1.03\r\n업데이트 하시겠습니까?";
    }

    QStringList opened;
};

TEST_F(Run, SameDeviceAndVersionOpensTheDownloadWindowWithoutAQuestion)
{
    boxRuns(0x0005, 0x0103);
    addImage("ORIOLE.bin", 0x0005, 0x0103, 64);
    open();
    clickRun();
    EXPECT_EQ(opened, QStringList{kDownWindow});
    EXPECT_TRUE(prompter.shown().isEmpty());
    const QByteArray text = log();
    // With equal device and version the log shows only the identification exchange and the
    // comparison lines, with no loading steps after them.
    EXPECT_TRUE(text.contains(
        "\r\nSTART(☆). <Get Device Name & Version> Process\r\n>> TX :f0 00 \r\n<< RX :f0 04 05 00 03 01 \r\n"
        "\r\nEND(☆). <Get Device Name & Version> Process\r\n\r\n"
        "현재 Varnel는 <ORIOLE-128K> 용으로 설정되어 있습니다.\r\n"
        "현재 선택된 디바이스는 <ORIOLE-128K> 용 입니다.\r\n\r\n"
        "현재 Varnel의 버전은 < 0x103 > 입니다.\r\n"
        "현재 선택된 디바이스의 버전은 < 1.03 > 입니다.\r\n\r\n"))
        << text.toStdString();
}

// RUN is reached with Tab and pressed with Space or Enter; on the device list they do nothing.
TEST_F(Run, FocusedRunTakesEnterAndSpace)
{
    boxRuns(0x0005, 0x0103);
    addImage("ORIOLE.bin", 0x0005, 0x0103, 64);
    CVarnelDlg &w = open();
    ASSERT_TRUE(activate(&w));
    ASSERT_TRUE(tabTo(control<QWidget>(VarnelDlgId::DeviceSelection)));
    // On the device list neither key presses RUN.
    pressKey(Qt::Key_Space);
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(runAnswered());
    EXPECT_TRUE(opened.isEmpty());

    ASSERT_TRUE(tabTo(control<QPushButton>(VarnelDlgId::Run)));
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(runAnswered());
    EXPECT_EQ(opened, QStringList{kDownWindow});
    // Back from the closed window, the focus is on RUN again.
    ASSERT_TRUE(activate(&w));
    // Return alone works here because the focus came back to RUN after the window closed.
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(runAnswered());
    EXPECT_EQ(opened, (QStringList{kDownWindow, kDownWindow}));
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_F(Run, NandDeviceOpensTheNandWindow)
{
    boxRuns(0x0007, 0x0101);
    addImage("nand.bin", 0x0007, 0x0101, 64);
    open();
    clickRun();
    EXPECT_EQ(opened, QStringList{kNandWindow});
}

TEST_F(Run, QuestionsAndAnswers)
{
    struct Case {
        // Each case gives the box's device and version, the image's device, the answer to the
        // single question, the expected caption and text, and the windows that must open.
        const char *name;
        uint16_t boxDevice, boxVersion, imageDevice;
        Prompter::Answer answer;
        QString caption, text;
        QStringList windows;
    };
    const QString unregistered =
        "현재 Varnel의 동작 프로그램은 등록되지 않은 디바이스용입니다.\r\n선택된 디바이스로 교체하시겠습니까?";
    const QString swap =
        "현재 Varnel는 <ORIOLE-512K> 용으로 설정되어 있습니다.\r\n현재 선택된 디바이스는 <ORIOLE-128K> 용 입니다.\r\n"
        "선택된 디바이스 이름이 Varnel와 다릅니다.\r\n디바이스를 교체하시겠습니까?";
    const Case cases[] = {
        {"older version, No", 0x0005, 0x0102, 0x0005, Prompter::Answer::No, "버전 체크?", versionText(), {kDownWindow}},
        {"unknown box device, No", 0x0042, 0x0100, 0x0005, Prompter::Answer::No, "디바이스 교체?", unregistered, {}},
        {"other device, No", 0x0006, 0x0102, 0x0005, Prompter::Answer::No, "디바이스 교체?", swap, {}},
        {"unregistered image",
         0x0005,
         0x0103,
         0x0042,
         Prompter::Answer::Ok,
         "Varnel",
         "Current Device Name(PC's Binary File) is not registered!",
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a new window, an empty prompter and a fresh simulated box.
        window.reset();
        opened.clear();
        prompter.clear();
        simulated.useNewState();
        // The Device folder is emptied so that the one image added for the case is the only one
        // selected.
        QDir(dir.filePath("program/Device")).removeRecursively();
        QDir().mkpath(dir.filePath("program/Device"));
        boxRuns(c.boxDevice, c.boxVersion);
        addImage("image.bin", c.imageDevice, 0x0103, 64);
        open();
        // Queued before the click, so the case's single question takes it.
        prompter.answerNext(c.answer);
        clickRun();
        ASSERT_EQ(prompter.shown().size(), 1);
        EXPECT_EQ(prompter.shown().first().caption, c.caption);
        EXPECT_EQ(prompter.shown().first().text, c.text);
        EXPECT_EQ(opened, c.windows);
    }
}

TEST_F(Run, UnknownBoxDeviceIsNamedNotRegisteredInTheLog)
{
    boxRuns(0x0042, 0x0100);
    addImage("image.bin", 0x0005, 0x0103, 64);
    open();
    prompter.answerNext(Prompter::Answer::No);
    clickRun();
    EXPECT_TRUE(log().contains("현재 Varnel는 <Not Registered!> 용으로 설정되어 있습니다.\r\n"));
}

TEST_F(Run, UnregisteredImageOrNoImageNeverReachesTheBox)
{
    // Device 0xFFFF counts as unregistered, so RUN stops before opening the box.
    addImage("ffff.bin", 0xFFFF, 0x0100, 64);
    open();
    clickRun();
    ASSERT_EQ(prompter.texts(), QStringList{"등록되지 않은 디바이스입니다.\r\n바이너리 파일을 확인하십시오!"});
    EXPECT_EQ(prompter.shown().first().caption, "Varnel");
    window.reset();
    QFile::remove(dir.filePath("program/Device/ffff.bin"));
    prompter.clear();
    open();
    // Cleared again after open, because start-up without any image shows its own messages that
    // this part does not check.
    prompter.clear();
    clickRun();
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_TRUE(prompter.shown().first().text.startsWith("No device firmware image is loaded."));
    // Neither stop sent anything: the trace holds no TX line.
    EXPECT_FALSE(trace().contains("TX"));
}

TEST_F(Run, FailedOpenWriteOrReadStopsAfterItsMessage)
{
    struct Case {
        const char *faults;
        QString box;
        QByteArray logLine;
    };
    const Case cases[] = {
        {R"("failWrite": 1)", "WriteUSB Error!", "WriteUSB Error! <Get Device Name & Version>\r\n"},
        {R"("failRead": 1)", "ReadUSB Error!", "ReadUSB Error! <Get Device Name & Version>\r\n"},
        // The version's high byte is missing: a reply short of byte 5 is no identity.
        {R"("shortReplies": [{"opcode": "0xF0", "size": 5}])", "ReadUSB Error!",
         "ReadUSB Error! <Get Device Name & Version>\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.faults);
        window.reset();
        prompter.clear();
        // Each case's fault is put inside the faults object of a latency-free scenario.
        setScenario(QByteArray(R"({"latencyUs": 0, "faults": {)") + c.faults + "}}");
        QDir(dir.filePath("program/Device")).removeRecursively();
        QDir().mkpath(dir.filePath("program/Device"));
        addImage("image.bin", 0x0005, 0x0103, 64);
        open();
        clickRun();
        EXPECT_EQ(prompter.texts(), QStringList{c.box});
        EXPECT_TRUE(log().endsWith(c.logLine)) << log().toStdString();
        EXPECT_TRUE(opened.isEmpty());
        // A failed identification leaves the stored box identity at zero.
        EXPECT_EQ(window->boxIdentity().deviceNumber, 0);
        EXPECT_EQ(window->boxIdentity().firmwareVersion, 0);
    }
}

// The box is pulled out during loading: the loading fails at its first request and the next
// RUN can't open the box.
TEST_F(Run, BoxUnpluggedDuringLoadingCantBeOpenedAfterwards)
{
    // The box disappears after its first request, so identification succeeds and the first loading
    // request fails.
    setScenario(R"({"latencyUs": 0, "faults": {"unplugAfter": 1}})");
    addImage("image.bin", 0x0005, 0x0103, 64);
    open();
    clickRun();
    ASSERT_TRUE(statusBecomes(" Execute Binary File Loading Error!"))
        << control<QLabel>(VarnelDlgId::SecondLine)->text().toStdString();
    EXPECT_EQ(prompter.texts(), (QStringList{versionText(), "WriteUSB Error!"}));
    EXPECT_TRUE(log().endsWith("\r\nSTART(☆). <Update Start> Process\r\nWriteUSB Error! <Update Start>\r\n"));
    ASSERT_TRUE(loadingEnds());
    // A failed loading still writes its record, ending failed, before RUN is enabled again.
    EXPECT_EQ(recordsIn(dir.filePath("records")).value(0)["ending"].toString(), "failed");
    prompter.clear();
    clickRun();
    // The next RUN fails at opening the driver rather than at a request.
    EXPECT_EQ(prompter.texts(), QStringList{"Morwell USB Driver can't be Open!"});
    EXPECT_TRUE(log().endsWith("Morwell USB Driver can't be Open!\r\n"));
    EXPECT_TRUE(opened.isEmpty());
}

// A box that stops its Flash Erase reply after the header fails loading there, not as "done".
TEST_F(Run, ShortReplyDuringLoadingFailsThatStep)
{
    // The 0xF3 reply is cut to 2 bytes, so loading stops at the erase step.
    setScenario(R"({"latencyUs": 0, "faults": {"shortReplies": [{"opcode": "0xF3", "size": 2}]}})");
    addImage("image.bin", 0x0005, 0x0103, 100);
    open();
    clickRun();
    ASSERT_TRUE(statusBecomes(" Execute Binary File Loading Error!"))
        << control<QLabel>(VarnelDlgId::SecondLine)->text().toStdString();
    EXPECT_EQ(prompter.texts(), (QStringList{versionText(), "ReadUSB Error!"}));
    EXPECT_TRUE(log().endsWith("\r\nSTART(☆). <Flash Erase> Process\r\nReadUSB Error! <Flash Erase>\r\n"));
    // No write follows a failed erase.
    EXPECT_FALSE(trace().contains("TX f4"));
    EXPECT_TRUE(opened.isEmpty());
}

// Loading a 100-byte image: the wire, the counters, then the device window from FirmwareLoaded.
TEST_F(Run, LoadingWritesThe100ByteImageAndOpensTheDeviceWindow)
{
    boxRuns(0x0005, 0x0102);
    addImage("ORIOLE.bin", 0x0005, 0x0103, 100);
    open();
    clickRun();
    ASSERT_TRUE(opens({kDownWindow})) << opened.join(",").toStdString();
    QStringList tx = txLines();
    ASSERT_GE(tx.size(), 10);
    // Drops the identification exchange and what precedes the loading steps, starting at the f1
    // request.
    tx = tx.mid(tx.indexOf("TX f1 00"));
    ASSERT_EQ(tx.size(), 9);
    EXPECT_EQ(tx[1], "TX f2 00");
    // A 100-byte image needs one erase sector, so the f3 request carries a count of 1.
    EXPECT_EQ(tx[2], "TX f3 04 01 00 00 00");
    // Writes go in 32-byte pieces: 100 bytes are three full writes (tx[3] to tx[5]) and a last one
    // of 4. The first starts with 05 00 03 01, the image's device and version, low byte first.
    EXPECT_TRUE(tx[3].startsWith("TX f4 20 05 00 03 01"));
    EXPECT_EQ(tx[3].size(), QString("TX f4 20").size() + 32 * 3);
    EXPECT_TRUE(tx[6].startsWith("TX f4 04 "));
    EXPECT_EQ(tx[6].size(), QString("TX f4 04").size() + 4 * 3);
    // Read-back goes in pieces of up to 62 bytes: 100 = 62 + 38, which are 0x3e and 0x26.
    EXPECT_EQ(tx[7], "TX f5 01 3e");
    EXPECT_EQ(tx[8], "TX f5 01 26");
    ASSERT_TRUE(statusBecomes(" Execute Binary File Loading Complete!"))
        << control<QLabel>(VarnelDlgId::SecondLine)->text().toStdString();
    EXPECT_EQ(control<QLabel>(VarnelDlgId::LoadedBytes)->text(), "Verify: 100/100[byte]");
    // The progress bar ends at its maximum of 2.
    EXPECT_EQ(control<QProgressBar>(VarnelDlgId::LoadingProgress)->maximum(), 2);
    EXPECT_EQ(control<QProgressBar>(VarnelDlgId::LoadingProgress)->value(), 2);
    EXPECT_TRUE(control<QPushButton>(VarnelDlgId::Run)->isEnabled());
    EXPECT_TRUE(log().contains("\t Sector Erase Count = 0x1\r\n"));
    const auto records = recordsIn(dir.filePath("records"));
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0]["operation"].toString(), "Firmware Loading");
    EXPECT_EQ(records[0]["ending"].toString(), "finished");
    EXPECT_EQ(records[0]["image"]["version"].toString(), "1.03");
    EXPECT_EQ(records[0]["box"]["version"].toString(), "1.02");
    EXPECT_EQ(records[0]["files"][0]["path"].toString(), dir.filePath("program/Device/ORIOLE.bin"));
    EXPECT_EQ(records[0]["bytes"].toInteger(), 100);

    // The box now reports the loaded image, also to a fresh program.
    window.reset();
    opened.clear();
    open();
    clickRun();
    EXPECT_EQ(opened, QStringList{kDownWindow});
    // Exactly one message is shown on this second RUN.
    EXPECT_TRUE(prompter.shown().size() == 1) << prompter.texts().join("|").toStdString();
}

// The box's own flash (1 MB here) takes an image larger than any target chip's flash: it is
// erased in 128 KB sectors and written and read back whole.
TEST_F(Run, LoadingWritesAnImageLargerThanAnyChipsFlash)
{
    boxRuns(0x0005, 0x0102);
    const int size = 600 * 1024 + 100; // 5 sectors, a short last write and read-back piece
    addImage("ORIOLE.bin", 0x0005, 0x0103, size);
    open();
    EXPECT_EQ(control<QLabel>(VarnelDlgId::FirstLine)->text(), " Device < ORIOLE.bin > is selected!");
    clickRun();
    // About 30 000 exchanges.
    ASSERT_TRUE(opens({kDownWindow}, 180000)) << prompter.texts().join("|").toStdString();
    QStringList tx = txLines();
    tx = tx.mid(tx.indexOf("TX f1 00"));
    // 614 500 bytes over 128 KB (131 072-byte) sectors round up to 5, the f3 count.
    EXPECT_EQ(tx.value(2), "TX f3 04 05 00 00 00");
    // 614 500 = 32 × 19 203 + 4, so there are 19 204 writes. The +1 holds only because the size is
    // no multiple of 32 or 62.
    EXPECT_EQ(tx.filter(QRegularExpression("^TX f4 ")).size(), size / 32 + 1);
    // 614 500 = 62 × 9 911 + 18, so there are 9 912 read-back pieces, the last of 18 bytes (0x12).
    EXPECT_EQ(tx.filter(QRegularExpression("^TX f5 ")).size(), size / 62 + 1);
    EXPECT_TRUE(tx.contains("TX f5 01 12")) << "the last 18 bytes read back";
    ASSERT_TRUE(statusBecomes(" Execute Binary File Loading Complete!"));
    EXPECT_EQ(control<QLabel>(VarnelDlgId::LoadedBytes)->text(), QString("Verify: %1/%1[byte]").arg(size));
    const auto records = recordsIn(dir.filePath("records"));
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0]["ending"].toString(), "finished");
    EXPECT_EQ(records[0]["bytes"].toInteger(), size);
}

// The message lines and the byte counter show what loading tells whole, without the window
// changing its size, and screen readers read them with their caption as description.
TEST_F(Run, LoadingTellsItsStepsWholeAndToScreenReaders)
{
    boxRuns(0x0005, 0x0102);
    addImage("MINI-ORIOLE-512K.bin", 0x1006, 0x0103, 70000);
    CVarnelDlg &w = open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Size taken once the window is shown, so the final check catches any resize that loading
    // causes.
    const QSize size = w.size();
    EXPECT_TRUE(fitsOperatorScreen(&w)) << size.width() << "x" << size.height();
    auto *first = control<QLabel>(VarnelDlgId::FirstLine);
    EXPECT_EQ(accessibleText(first, QAccessible::Name), " Device < MINI-ORIOLE-512K.bin > is selected!");
    // The caption read by screen readers is the label's accessible description, not its text.
    EXPECT_EQ(accessibleText(first, QAccessible::Description), "Message");
    clickRun();
    ASSERT_TRUE(opens({kDownWindow})) << opened.join(",").toStdString();
    ASSERT_TRUE(statusBecomes(" Execute Binary File Loading Complete!"));
    // Each of the three lines must show its whole text, and its accessible name must equal that
    // text.
    for (VarnelDlgId id : {VarnelDlgId::FirstLine, VarnelDlgId::SecondLine, VarnelDlgId::LoadedBytes}) {
        EXPECT_TRUE(showsWholeText(control<QLabel>(id))) << int(id);
        EXPECT_EQ(accessibleText(control<QLabel>(id), QAccessible::Name), control<QLabel>(id)->text()) << int(id);
    }
    EXPECT_EQ(accessibleText(control<QLabel>(VarnelDlgId::LoadedBytes), QAccessible::Name),
              "Verify: 70000/70000[byte]");
    EXPECT_EQ(accessibleText(control<QLabel>(VarnelDlgId::LoadedBytes), QAccessible::Description), "Loaded bytes");
    EXPECT_EQ(w.size(), size);
}

TEST_F(Run, RefusedEraseLeavesAHalfLoadedBoxThatTheNextRunReportsAndLoadingRepairs)
{
    // The box's own flash is 128 KB and its firmware is 0x0102, so RUN loads the newer image.
    setScenario(R"({"latencyUs": 0, "boxFlash": {"sizeKB": 128}, "firmware": {"device": 5, "version": 258}})");
    // 0x20001 bytes is one byte more than the 128 KB flash (0x20000), so the erase is refused.
    addImage("big.bin", 0x0005, 0x0103, 0x20001);
    open();
    clickRun();
    ASSERT_TRUE(statusBecomes(" Execute Binary File Loading Error!"))
        << control<QLabel>(VarnelDlgId::SecondLine)->text().toStdString();
    EXPECT_EQ(prompter.texts(), (QStringList{versionText(), "Sector Erase Error!"}));
    // The refusal is logged with the state the box returned.
    EXPECT_TRUE(log().contains("State Error! <Flash Erase>\r\n\t rx state = 0x1\r\n"));
    EXPECT_TRUE(opened.isEmpty());

    // The erased box answers 0xFFFF: the unregistered-firmware question; a fitting image repairs it.
    window.reset();
    prompter.clear();
    // The oversized image is removed so the newly added one is the only one and is selected.
    QFile::remove(dir.filePath("program/Device/big.bin"));
    // Exactly 0x20000 bytes, the whole flash, fits in one erase sector.
    addImage("small.bin", 0x0005, 0x0103, 0x20000);
    open();
    clickRun();
    ASSERT_FALSE(prompter.shown().isEmpty());
    EXPECT_EQ(prompter.shown().first().caption, "디바이스 교체?");
    ASSERT_TRUE(opens({kDownWindow})) << opened.join(",").toStdString();
    EXPECT_TRUE(log().contains("\t Sector Erase Count = 0x1\r\n"));
}

// Update Check during loading would end Varnel with the box half written: it is refused with
// a message, and loading goes on to open the device window.
TEST_F(Run, UpdateCheckIsRefusedWhileLoadingRuns)
{
    // 2 ms per exchange keeps the 0x2000-byte loading running long enough to act during it.
    setScenario(R"({"latencyUs": 2000})");
    addImage("ORIOLE.bin", 0x0005, 0x0103, 0x2000);
    open();
    clickRun();
    ASSERT_TRUE(statusBecomes(" Writing to Flash ROM! [UPDATE]"))
        << control<QLabel>(VarnelDlgId::SecondLine)->text().toStdString();
    findControl<QAction>(window.get(), VarnelDlgId::UpdateCheck)->trigger();
    // The version question and the refusal; no other prompt comes between them.
    ASSERT_EQ(prompter.shown().size(), 2);
    EXPECT_EQ(prompter.shown()[1].text,
              "Firmware is being loaded into the box.\r\nChoose Update Check again when loading has ended.");
    EXPECT_EQ(prompter.shown()[1].caption, "Varnel");
    EXPECT_FALSE(QFile::exists(dir.filePath("program/Freshet")));
    ASSERT_TRUE(opens({kDownWindow})) << opened.join(",").toStdString();
    EXPECT_EQ(control<QLabel>(VarnelDlgId::SecondLine)->text(), " Execute Binary File Loading Complete!");
    EXPECT_TRUE(window->isVisible());
    // Nothing is shown after the refusal while loading ends.
    EXPECT_EQ(prompter.shown().size(), 2);
}

// Closing the main window while loading runs: the worker stops, the link is closed and no
// request follows the close.
TEST_F(Run, ClosingDuringLoadingStopsItCleanly)
{
    setScenario(R"({"latencyUs": 2000})");
    addImage("ORIOLE.bin", 0x0005, 0x0103, 0x10000);
    open();
    clickRun();
    ASSERT_TRUE(statusBecomes(" Writing to Flash ROM! [UPDATE]"))
        << control<QLabel>(VarnelDlgId::SecondLine)->text().toStdString();
    // While loading runs, RUN and the device list are both disabled.
    EXPECT_FALSE(control<QPushButton>(VarnelDlgId::Run)->isEnabled());
    EXPECT_FALSE(control<QComboBox>(VarnelDlgId::DeviceSelection)->isEnabled());
    window->close();
    window.reset();
    const QByteArray text = trace();
    // Keeps the trace from the CLOSE that follows the last OPEN, so only requests after the final
    // close are checked.
    const QByteArray afterClose = text.mid(text.indexOf("CLOSE\n", text.lastIndexOf("OPEN ")));
    EXPECT_FALSE(afterClose.contains("TX ")) << afterClose.toStdString();
    // The only message is the version question; closing adds none.
    EXPECT_EQ(prompter.texts(), QStringList{versionText()});
    EXPECT_TRUE(opened.isEmpty());
}

// RUN keeps a record only when it loads the image: its question to the box is no operation of its
// own. The rows are the README's table's.
TEST_F(Run, KeepsTheOneRecordTheTableNames)
{
    int driven = 0;
    for (const RecordRow &row : kVarnelRecords) {
        // Only the table's rows for RUN are driven; every other row is skipped.
        if (!row.operation.startsWith("RUN"))
            continue;
        SCOPED_TRACE(row.operation.toStdString());
        const bool loads = row.operation == "RUN, firmware loading";
        ASSERT_TRUE(loads || row.operation == "RUN, the box runs the image") << "the test drives every RUN row";
        window.reset();
        simulated.useNewState();
        // Box version 0x0102 makes RUN load the 0x0103 image; 0x0103 leaves the box running it.
        boxRuns(0x0005, loads ? 0x0102 : 0x0103);
        addImage("ORIOLE.bin", 0x0005, 0x0103, 100);
        open();
        // Yes answers the version question in the loading row, so the loading goes ahead.
        prompter.answerNext(Prompter::Answer::Yes);
        // Counted before the click, so only records that this RUN adds are compared.
        const qsizetype before = recordsIn(dir.filePath("records")).size();
        clickRun();
        ASSERT_TRUE(loadingEnds());
        const auto kept = recordsIn(dir.filePath("records")).mid(before);
        if (row.record == "none") {
            EXPECT_TRUE(kept.isEmpty());
        } else {
            ASSERT_EQ(kept.size(), 1);
            EXPECT_EQ(kept[0]["operation"].toString(), row.record);
        }
        ++driven;
    }
    // Both RUN rows must be present in the table and driven.
    EXPECT_EQ(driven, 2);
}

// With several boxes and none named, RUN asks which one once; a cancelled choice sends nothing.
TEST_F(Run, AmongSeveralBoxesRunAsksWhichOnceAndWorksThatOne)
{
    ASSERT_TRUE(simulated.setBoxes({"SIM-A", "SIM-B"}));
    boxRuns(0x0005, 0x0103);
    addImage("ORIOLE.bin", 0x0005, 0x0103, 64);
    open();
    const QString question = "Several boxes are connected. Which one should Varnel use?\n"
                             "SIM-A (simulated 1)\nSIM-B (simulated 2)";
    // Clicked without clickRun, because the choice is cancelled here and RUN goes no further.
    control<QPushButton>(VarnelDlgId::Run)->click();
    EXPECT_EQ(prompter.texts(), QStringList{question});
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(simulated.requests("SIM-A").isEmpty());
    EXPECT_TRUE(simulated.requests("SIM-B").isEmpty());

    prompter.clear();
    // Index 1 picks the second box listed, SIM-B, which then receives the request.
    prompter.chooseNext(1);
    clickRun();
    ASSERT_TRUE(opens({kDownWindow}));
    EXPECT_EQ(prompter.texts(), QStringList{question});
    EXPECT_EQ(simulated.requests("SIM-B"), QStringList{"f0 00"});

    prompter.clear();
    clickRun();
    ASSERT_TRUE(opens({kDownWindow, kDownWindow}));
    // The choice is kept for later RUNs: no question, and the request goes to SIM-B again.
    EXPECT_TRUE(prompter.texts().isEmpty()) << "asked once";
    EXPECT_EQ(simulated.requests("SIM-B"), QStringList({"f0 00", "f0 00"}));
    EXPECT_TRUE(simulated.requests("SIM-A").isEmpty());
}

// VARNEL_BOX, like the setting, names the box: no question.
TEST_F(Run, TheBoxVariableChoosesWithoutAQuestion)
{
    ASSERT_TRUE(simulated.setBoxes({"SIM-A", "SIM-B"}));
    boxRuns(0x0005, 0x0103);
    addImage("ORIOLE.bin", 0x0005, 0x0103, 64);
    qputenv("VARNEL_BOX", "SIM-A");
    open();
    clickRun();
    // The variable is removed only after RUN has chosen its box.
    qunsetenv("VARNEL_BOX");
    ASSERT_TRUE(opens({kDownWindow}));
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_EQ(simulated.requests("SIM-A"), QStringList{"f0 00"});
    EXPECT_TRUE(simulated.requests("SIM-B").isEmpty());
}
