/*
 * Drives the download window's Read Master Chip dialog against the simulated box. SetUp first
 * programs a known pattern into the chips with a Program run. Each test then fills the masked
 * fields, clicks the dialog's buttons, and checks the requests the box received, the prompter's
 * messages, the two hex views, any saved files and the records directory. readRange and
 * compareWith wrap the steps of filling fields, clicking and waiting. buttons() reports five
 * buttons' enabled states in a fixed order. TearDown waits for any read still running before the
 * base fixture tears down.
 */
#include "tests/support/RecordLines.h"
#include "programming/ui/CReadMasterDlg.h"
#include "kit/HexView.h"
#include "kit/MaskedField.h"
#include "tests/support/Readable.h"
#include "tests/programming/SimulatedWindowFixture.h"
#include "tests/support/RecordFiles.h"
#include "programming/ui/ReadMasterDlgIds.h"
#include "kit/TextProgressBar.h"

#include <QJsonArray>
#include <QAction>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

// The Read Master Chip dialog of the download window, over the simulated box whose MASTER chip
// holds a known pattern.
class ReadMasterDialogTest : public SimulatedWindowFixture {
protected:
    void SetUp() override
    {
        SimulatedWindowFixture::SetUp();
        // The MASTER (and every PACK) is programmed with a known pattern by a Program run.
        chip = QByteArray(0xA000 + 1024, '\0');
        for (int i = 0; i < chip.size(); ++i)
            chip[i] = char((i >> 8) ^ i);
        open();
        files.nextOpen = {file("image.bin", chip)};
        button(DownWindowId::LoadFiles)->click();
        button(DownWindowId::Program)->click();
        waitForRun();
        // The Program run's messages and requests are cleared or counted here, so later checks see
        // only what the dialog does.
        prompter.clear();
        sentBefore = requests().size();
        dialog = findControl<CReadMasterDlg>(window.get(), ReadMasterDlgId::Dialog);
        ASSERT_TRUE(dialog);
        dialog->show();
    }
    void TearDown() override
    {
        if (dialog) {
            // The dialog's read must end before the base fixture tears down.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isReading(); }, 30000));
        }
        SimulatedWindowFixture::TearDown();
    }
    QPushButton *dlgButton(ReadMasterDlgId id) { return button(id, dialog); }
    HexView *view(ReadMasterDlgId id) { return control<HexView>(id, dialog); }
    QString field(ReadMasterDlgId id) { return control<QLineEdit>(id, dialog)->text(); }
    std::vector<bool> buttons()
    {
        std::vector<bool> out;
        // The order is Read Run, Save As, Clear, Compare Run, Compare Open. Every expected vector
        // below follows it.
        for (ReadMasterDlgId id : {ReadMasterDlgId::ReadRun, ReadMasterDlgId::SaveAs, ReadMasterDlgId::Clear,
                                   ReadMasterDlgId::CompareRun, ReadMasterDlgId::CompareOpen})
            out.push_back(dlgButton(id)->isEnabled());
        return out;
    }
    void readRange(const QString &start, const QString &length)
    {
        control<MaskedField>(ReadMasterDlgId::ReadStartAddress, dialog)->setText(start);
        control<MaskedField>(ReadMasterDlgId::ReadLength, dialog)->setText(length);
        dlgButton(ReadMasterDlgId::ReadRun)->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isReading(); }, 30000));
        // The read ends on a worker, so pending events are processed to let its results reach the
        // dialog's widgets.
        QCoreApplication::processEvents();
    }
    void compareWith(const QByteArray &bytes)
    {
        files.nextOpen = {file("compare.bin", bytes)};
        dlgButton(ReadMasterDlgId::CompareOpen)->click();
    }

    QByteArray chip;
    qsizetype sentBefore = 0;
    CReadMasterDlg *dialog = nullptr;
};

TEST_F(ReadMasterDialogTest, OpensWithMasksAndOnlyReadAndCompareOpen)
{
    EXPECT_EQ(dialog->windowTitle(), "Read Master Chip");
    EXPECT_EQ(field(ReadMasterDlgId::ReadStartAddress), "0x00000000");
    EXPECT_EQ(field(ReadMasterDlgId::ReadLength), "000000 [byte]");
    // On opening only Read Run and Compare Open are enabled.
    EXPECT_EQ(buttons(), (std::vector<bool>{true, false, false, false, true}));
    EXPECT_EQ(control<TextProgressBar>(ReadMasterDlgId::ReadProgress, dialog)->value(), 0);
    EXPECT_EQ(control<TextProgressBar>(ReadMasterDlgId::ReadProgress, dialog)->barColor(), QColor(0, 0, 153));
    EXPECT_EQ(view(ReadMasterDlgId::ReadData)->dataSize(), 0);
    EXPECT_EQ(view(ReadMasterDlgId::ReadData)->toolTipFont().family(), "Fixedsys");
    EXPECT_EQ(view(ReadMasterDlgId::CompareData)->copySelectionAction()->text(), "Copy Selection");
}

TEST_F(ReadMasterDialogTest, ReadShowsTheMasterRangeAndSavesIt)
{
    readRange("0x0000A000", "001024 [byte]");
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
    ASSERT_EQ(view(ReadMasterDlgId::ReadData)->dataSize(), 1024);
    EXPECT_FALSE(view(ReadMasterDlgId::ReadData)->differs(0));
    // After a good read, Save As and Clear turn on. Compare Run stays off until a compare file is
    // loaded.
    EXPECT_EQ(buttons(), (std::vector<bool>{true, true, true, false, true}));
    EXPECT_EQ(control<TextProgressBar>(ReadMasterDlgId::ReadProgress, dialog)->value(), 100);
    // The request carries the start 0xA000 and the length 1024, both little-endian.
    EXPECT_TRUE(requests().contains("a4 08 00 a0 00 00 00 04 00 00"));
    EXPECT_TRUE(logText().endsWith("\t ▶ COMM End\r\n\t ->  Exit Download!\r\n"));
    EXPECT_FALSE(gate.isBusy());

    // Bytes 0x10 to 0x13 of the read copied as hex groups.
    view(ReadMasterDlgId::ReadData)->setSelection(0x10, 0x13);
    view(ReadMasterDlgId::ReadData)->copySelectionAction()->trigger();
    QString expected;
    for (int i = 0xA010; i <= 0xA013; ++i)
        expected += QString::asprintf("%02X ", uint8_t(chip[i]));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);

    files.nextSave = dir.filePath("saved");
    dlgButton(ReadMasterDlgId::SaveAs)->click();
    // The chosen name "saved" has no extension, so the file is written as saved.bin.
    QFile saved(dir.filePath("saved.bin"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), chip.mid(0xA000, 1024));
    EXPECT_EQ(field(ReadMasterDlgId::SavedFile), "saved.bin");

    // The read's record follows that of the run that programmed the chip.
    const auto records = recordsIn(box.filePath("records"));
    // Two records exist: the Program run from SetUp, then this read.
    ASSERT_EQ(records.size(), 2);
    const QJsonObject &read = records.last();
    EXPECT_EQ(read["operation"].toString(), "Read Master");
    EXPECT_EQ(read["options"].toObject(), (QJsonObject{{"address", "0000A000"}, {"length", 1024}}));
    EXPECT_EQ(read["ending"].toString(), "finished");
    EXPECT_EQ(read["bytes"].toInteger(), 1024);
    EXPECT_EQ(read["sockets"][0]["result"].toString(), "good");
    // Socket 0 is marked good and socket 1 is not in use.
    EXPECT_EQ(read["sockets"][1]["inUse"].toBool(), false);
    EXPECT_EQ(prompter.shown().last().text, "<saved.bin> File Save Complete!");
    EXPECT_EQ(prompter.shown().last().caption, "Save As");

    // The folder does not exist, so the save fails with the error prompt.
    files.nextSave = dir.filePath("missing/folder.bin");
    dlgButton(ReadMasterDlgId::SaveAs)->click();
    EXPECT_EQ(prompter.shown().last().text, "Read Data Save Fail!");
    EXPECT_EQ(prompter.shown().last().caption, "Error!");

    dlgButton(ReadMasterDlgId::Clear)->click(); // Clear
    // Clear brings the buttons, the view and the saved-file field back to their opening state.
    EXPECT_EQ(buttons(), (std::vector<bool>{true, false, false, false, true}));
    EXPECT_EQ(view(ReadMasterDlgId::ReadData)->dataSize(), 0);
    EXPECT_EQ(field(ReadMasterDlgId::SavedFile), "");
}

// At the dialog's default size each view shows whole rows: sixteen bytes and their characters.
TEST_F(ReadMasterDialogTest, ViewsShowWholeRowsAndTheDialogFitsTheScreen)
{
    // The window must be exposed so that the views have their real size before their scroll bars
    // are checked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    readRange("0x00000000", "004096 [byte]");
    compareWith(chip.left(4096));
    for (ReadMasterDlgId id : {ReadMasterDlgId::ReadData, ReadMasterDlgId::CompareData}) {
        HexView *shown = view(id);
        ASSERT_EQ(shown->dataSize(), 4096) << int(id);
        // A horizontal maximum of 0 means every row fits without horizontal scrolling.
        EXPECT_EQ(shown->horizontalScrollBar()->maximum(), 0) << int(id) << ": nothing of a row is out of sight";
    }
    EXPECT_TRUE(fitsOperatorScreen(dialog)) << dialog->width() << "x" << dialog->height();
}

TEST_F(ReadMasterDialogTest, InputErrorsSendNothing)
{
    const struct {
        const char *start;
        const char *length;
        const char *message;
    } cases[] = {
        {"0x00000000", "000000 [byte]", "Read Length has to be over 1"},
        {"0x00000000", "131073 [byte]", "Read Length is over!\r\nUnder Internal Flash Size = 128[KB]"},
        {"0x0001FF00", "000257 [byte]",
         "Read Range is over!\r\n0x0001FF00 + 257 byte ends past the Internal Flash Size = 128[KB]"},
    };
    for (const auto &c : cases) {
        prompter.clear();
        readRange(c.start, c.length);
        EXPECT_EQ(prompter.texts(), QStringList{c.message});
        // After a refused input, Compare Open is disabled as well as Save As, Clear and Compare
        // Run.
        EXPECT_EQ(buttons(), (std::vector<bool>{true, false, false, false, false}));
    }
    // No refused input sends any request to the box.
    EXPECT_EQ(requests().size(), sentBefore);
}

// The operator types 12, skips two positions and types 3456: the field shows 0x12__3456 and the
// read starts where the shown value stops being a number.
TEST_F(ReadMasterDialogTest, FieldsReadAsShownUpToTheFirstEmptyPosition)
{
    auto *start = control<MaskedField>(ReadMasterDlgId::ReadStartAddress, dialog);
    auto *length = control<MaskedField>(ReadMasterDlgId::ReadLength, dialog);
    start->setFocus();
    start->selectAll();
    QTest::keyClick(start, Qt::Key_Delete);
    QTest::keyClick(start, Qt::Key_Home);
    QTest::keyClicks(start, "12");
    QTest::keyClick(start, Qt::Key_Right);
    QTest::keyClick(start, Qt::Key_Right);
    QTest::keyClicks(start, "3456");
    // Underscores mark empty positions. The value stops at the first one, so the start is 0x12 and
    // the length is 16, as the request's little-endian bytes "12 00 00 00" and "10 00 00 00" show.
    ASSERT_EQ(start->displayText(), "0x12__3456");
    length->setFocus();
    length->selectAll();
    QTest::keyClick(length, Qt::Key_Delete);
    QTest::keyClick(length, Qt::Key_Home);
    QTest::keyClicks(length, "16");
    ASSERT_EQ(length->displayText(), "16____ [byte]");
    dlgButton(ReadMasterDlgId::ReadRun)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isReading(); }, 30000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(requests().contains("a4 08 12 00 00 00 10 00 00 00")) << requests().join('|').toStdString();
    EXPECT_EQ(view(ReadMasterDlgId::ReadData)->dataSize(), 16);
}

TEST_F(ReadMasterDialogTest, AWrongMasterChipEndsTheReadWithCommError)
{
    // A chip id one off from the expected 0x22 makes the Read ID step fail.
    device.chipId = 0x23;
    readRange("0x00000000", "000016 [byte]");
    EXPECT_EQ(prompter.texts(), QStringList{"Read ID → ERROR!"});
    // COMM End is still the last request after the failure.
    EXPECT_EQ(requests().last(), "a8 00");
    EXPECT_TRUE(logText().endsWith("\t +  COMM Error!\r\n\t ▶ COMM End\r\n\t ->  Exit Download!\r\n"));
    EXPECT_EQ(buttons(), (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(view(ReadMasterDlgId::ReadData)->dataSize(), 0);
    EXPECT_FALSE(gate.isBusy());
    const auto records = recordsIn(box.filePath("records"));
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records.last()["ending"].toString(), "failed");
    EXPECT_EQ(records.last()["sockets"][0]["failedStep"].toString(), "Read Master");
    // The failed record keeps the range with an inclusive end: 16 bytes from 0 end at 0x0F.
    EXPECT_EQ(records.last()["sockets"][0]["range"].toArray(), (QJsonArray{"00000000", "0000000F"}));
}

TEST_F(ReadMasterDialogTest, CompareReportsAndHighlightsTheDifferences)
{
    readRange("0x00000000", "000064 [byte]");
    const QByteArray read = chip.left(64);

    compareWith(read);
    EXPECT_EQ(field(ReadMasterDlgId::CompareFile), "compare.bin");
    EXPECT_EQ(view(ReadMasterDlgId::CompareData)->dataSize(), 64);
    EXPECT_EQ(buttons(), (std::vector<bool>{true, true, true, true, true}));
    dlgButton(ReadMasterDlgId::CompareRun)->click();
    // Identical data gives the success message.
    EXPECT_EQ(prompter.shown().last().text, "Data Compare Complete!\r\nAll Data are the same!");
    EXPECT_EQ(prompter.shown().last().caption, "Success!");

    // One byte longer, the common bytes equal: not the same.
    compareWith(read + '\x01');
    dlgButton(ReadMasterDlgId::CompareRun)->click();
    EXPECT_EQ(prompter.shown().last().text, "Data Compare Complete!\r\nEach Data are not the same!");
    EXPECT_EQ(prompter.shown().last().caption, "Fail!!!");
    EXPECT_TRUE(view(ReadMasterDlgId::CompareData)->differs(64));
    EXPECT_FALSE(view(ReadMasterDlgId::CompareData)->differs(63));

    QByteArray changed = read;
    // Flipping every bit of byte 5 marks index 5 in both views, and its neighbours stay unmarked.
    changed[5] = char(~changed[5]);
    compareWith(changed);
    dlgButton(ReadMasterDlgId::CompareRun)->click();
    EXPECT_TRUE(view(ReadMasterDlgId::ReadData)->differs(5));
    EXPECT_TRUE(view(ReadMasterDlgId::CompareData)->differs(5));
    EXPECT_FALSE(view(ReadMasterDlgId::ReadData)->differs(4));

    // The right view's copy takes the compare data.
    view(ReadMasterDlgId::CompareData)->setSelection(5, 5);
    // Copying from the compare view takes the compare data's byte, not the read's.
    view(ReadMasterDlgId::CompareData)->copySelectionAction()->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::asprintf("%02X ", uint8_t(changed[5])));
}

TEST_F(ReadMasterDialogTest, CompareFileErrorsLeaveTheDialogUsable)
{
    files.nextOpen = {dir.filePath("absent.bin")};
    dlgButton(ReadMasterDlgId::CompareOpen)->click();
    EXPECT_EQ(prompter.texts(), QStringList{"File Open Error!"});
    EXPECT_EQ(field(ReadMasterDlgId::CompareFile), "");

    prompter.clear();
    compareWith("abc");
    QFile huge(dir.filePath("huge.bin"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // A sparse file of 1 GiB + 1 byte cannot be loaded. The "abc" loaded just before is dropped
    // rather than kept.
    ASSERT_TRUE(huge.resize((qint64(1) << 30) + 1)); // sparse
    huge.close();
    files.nextOpen = {huge.fileName()};
    dlgButton(ReadMasterDlgId::CompareOpen)->click();
    EXPECT_EQ(prompter.texts(), QStringList{"File Read Error!"});
    EXPECT_EQ(view(ReadMasterDlgId::CompareData)->dataSize(), 0) << "nothing half-read is kept";
    EXPECT_EQ(field(ReadMasterDlgId::CompareFile), "");
    // With no read done, Save As and Compare Run stay off while Clear stays on.
    EXPECT_EQ(buttons(), (std::vector<bool>{true, false, true, false, true}));
}

TEST_F(ReadMasterDialogTest, RecordCompareFilesAreComparedAsTheirImage)
{
    readRange("0x00000000", "000064 [byte]");
    const QByteArray read = chip.left(64);
    // The HEX file puts the data at 0x100, yet it matches the read from 0. This shows the compare
    // uses the file's image from its first address, not absolute addresses.
    files.nextOpen = {file("compare.hex", recordfiles::hexFile(0x100, read))};
    dlgButton(ReadMasterDlgId::CompareOpen)->click();
    EXPECT_EQ(field(ReadMasterDlgId::CompareFile), "compare.hex");
    EXPECT_EQ(files.openFilters.last(), "Firmware files(*.bin *.hex *.ihex *.s19 *.s28 *.s37 *.srec *.mot);;"
                                        "Intel HEX(*.hex *.ihex);;Motorola S-record(*.s19 *.s28 *.s37 *.srec *.mot);;"
                                        "bin 파일(*.bin);;모든파일(*.*)");
    dlgButton(ReadMasterDlgId::CompareRun)->click();
    EXPECT_EQ(prompter.shown().last().text, "Data Compare Complete!\r\nAll Data are the same!");

    prompter.clear();
    // A lone S1 record with neither an end record nor a count record is refused, and the message
    // gives the native path and line.
    const QString broken = file("broken.s19", recordfiles::srecRecord(1, 0, read.left(8)));
    files.nextOpen = {broken};
    dlgButton(ReadMasterDlgId::CompareOpen)->click();
    EXPECT_EQ(prompter.texts(), QStringList{"File Read Error!\r\n\r\n" + QDir::toNativeSeparators(broken)
                                            + ":1: no end record (S7, S8 or S9) and no record count (S5 or S6); the "
                                              "file may be cut short"});
    EXPECT_EQ(view(ReadMasterDlgId::CompareData)->dataSize(), 0);
    EXPECT_EQ(field(ReadMasterDlgId::CompareFile), "");
}

TEST_F(ReadMasterDialogTest, ReadRunWhileAnotherRunHoldsTheBoxSaysSo)
{
    // Holding a gate ticket stands for another run. Read Run then only shows its message, sends
    // nothing and stays enabled.
    const OperationGate::Ticket other = gate.tryEnter(); // a download run
    ASSERT_TRUE(other);
    dlgButton(ReadMasterDlgId::ReadRun)->click();
    EXPECT_EQ(prompter.texts(), QStringList{"A run is in progress.\r\nPress Read Run again when it has ended."});
    EXPECT_EQ(requests().size(), sentBefore);
    EXPECT_TRUE(dlgButton(ReadMasterDlgId::ReadRun)->isEnabled());
}

TEST_F(ReadMasterDialogTest, ClosingIsRefusedWhileAReadRuns)
{
    // Each exchange takes 20000 µs, which keeps the 1024-byte read running long enough to try
    // closing the dialog.
    box.setScenario(R"({"latencyUs": 20000})");
    control<MaskedField>(ReadMasterDlgId::ReadLength, dialog)->setText("001024 [byte]");
    dlgButton(ReadMasterDlgId::ReadRun)->click();
    ASSERT_TRUE(dialog->isReading());
    // reject is ignored while the read runs, so the dialog stays visible.
    dialog->reject();
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isReading(); }, 30000));
    QCoreApplication::processEvents();
    EXPECT_EQ(view(ReadMasterDlgId::ReadData)->dataSize(), 1024);
    // Once the read has ended, the same reject closes the dialog.
    dialog->reject();
    EXPECT_FALSE(dialog->isVisible());
}
