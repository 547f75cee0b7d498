/*
 * Drives the NAND window over the fixture's simulated box and checks what an operator sees and
 * what goes over the wire. Tests click and type into controls by id, wait for the running
 * operation with waitIdle, and register onNextModal before the click that opens a modal view.
 * Results are read from the controls' enabled state and text, the prompter's messages, the packet
 * trace, the log and the records folder. useScenario replaces the box's scenario, so the next
 * Refresh or operation sees the new bad blocks, sizes, faults or latency.
 */
#include "tests/support/RecordLines.h"
#include "tests/nand/NandWindowFixture.h"
#include "tests/support/RecordFiles.h"

#include "nand/ui/CBadBlkList.h"
#include "nand/ui/BadBlkListIds.h"
#include "nand/ui/CReadNdFlash.h"
#include "nand/ui/ReadNdFlashIds.h"
#include "kit/MaskedField.h"
#include "records/RecordBook.h"
#include "records/ui/RunHistoryDialog.h"
#include "records/ui/RunHistoryIds.h"
#include "tests/support/Readable.h"

#include <QJsonArray>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTableView>
#include <QScrollBar>

#include <sys/stat.h>

namespace {
using Id = NandFlashManagementId;
// Every control an operation can start or shape; tests check the whole set, so a failure or
// refusal that leaves any one of them wrong shows up by id.
const Id kOperationControls[] = {
    Id::ReadBlock,  Id::ReadStartBlock, Id::ReadCount,          Id::Download,     Id::Erase,
    Id::EraseFirst, Id::EraseLast,      Id::EraseAll,           Id::ReadBadBlock, Id::File1Check,
    Id::File2Check, Id::File3Check,     Id::WriteFatStartBlock, Id::Refresh};
} // namespace

class NandWindowTest : public NandWindowFixture {};

// Before any Refresh the window allows only what needs no box information: Refresh, Erase All and
// the first two file rows, while row 3 and the FAT field stay off.
TEST_F(NandWindowTest, OpensWithOnlyRefreshEraseAllAndTheFirstTwoRows)
{
    // The title takes the fixture's device name and its version 0x0103 shown as 1.03, not the
    // box's own 1.02.
    EXPECT_EQ(window->windowTitle(),
              QString::fromUtf8(" \xE2\x98\x85 NAND Flash Management for [KV208 NAND] - Version 1.03"));
    EXPECT_EQ(control<QLabel>(Id::Status)->text(), "Ready!");
    for (Id id : {Id::Refresh, Id::EraseAll, Id::OpenFile1, Id::File1Name, Id::File1StartBlock, Id::OpenFile2,
                  Id::File2Name, Id::File2StartBlock})
        EXPECT_TRUE(enabled(id)) << int(id);
    for (Id id : {Id::Download, Id::Erase, Id::ReadBlock, Id::ReadStartBlock, Id::ReadCount, Id::EraseFirst,
                  Id::EraseLast, Id::ReadBadBlock, Id::File1Check, Id::File2Check, Id::File3Check,
                  Id::WriteFatStartBlock, Id::OpenFile3, Id::File3Name, Id::File3StartBlock, Id::FatStartBlockToWrite})
        EXPECT_FALSE(enabled(id)) << int(id);
    EXPECT_TRUE(control<QCheckBox>(Id::File1Check)->isChecked());
    EXPECT_FALSE(control<QCheckBox>(Id::File3Check)->isChecked());
    // Block fields start at zero, padded to their mask widths: five digits for block numbers, four
    // for erase bounds.
    EXPECT_EQ(control<MaskedField>(Id::ReadStartBlock)->text(), "00000");
    EXPECT_EQ(control<MaskedField>(Id::EraseFirst)->text(), "0000");
    for (Id id : {Id::DeviceName, Id::TotalBlocks, Id::BlockSize, Id::BadBlockCount, Id::FatStartBlock})
        EXPECT_TRUE(text(id).isEmpty());
}

TEST_F(NandWindowTest, RefreshShowsTheInformationAndHandsBackTheControls)
{
    // Refresh runs twice, first with no bad blocks and then with three, to show that Read Bad
    // Block is enabled only when the box reports some; useScenario before each Refresh makes it
    // read the new values.
    for (const auto &[badBlocks, readBadBlockEnabled] : {std::pair{"[]", false}, std::pair{"[4, 9, 11]", true}}) {
        useScenario(
            QStringLiteral(
                R"("nand": {"deviceName": "K9F NAND", "totalBlocks": 512, "fatStartBlock": 37, "badBlocks": %1})")
                .arg(badBlocks));
        refresh();
        EXPECT_EQ(text(Id::DeviceName), "K9F NAND");
        EXPECT_EQ(text(Id::TotalBlocks), "512");
        EXPECT_EQ(text(Id::BlockSize), "16384 byte");
        EXPECT_EQ(text(Id::FatStartBlock), "37");
        // The reported FAT start block 37 becomes the write field's prompt, zero-padded to five
        // digits, while the field itself stays disabled.
        EXPECT_EQ(control<MaskedField>(Id::FatStartBlockToWrite)->promptText(), "00037");
        EXPECT_EQ(enabled(Id::ReadBadBlock), readBadBlockEnabled) << badBlocks;
        for (Id id :
             {Id::ReadBlock, Id::ReadStartBlock, Id::ReadCount, Id::Download, Id::Erase, Id::EraseFirst, Id::EraseLast,
              Id::EraseAll, Id::File1Check, Id::File2Check, Id::File3Check, Id::WriteFatStartBlock, Id::Refresh})
            EXPECT_TRUE(enabled(id)) << int(id);
        EXPECT_FALSE(enabled(Id::FatStartBlockToWrite)); // FAT unchecked
        EXPECT_FALSE(enabled(Id::OpenFile3));            // row 3 unchecked
    }
    // The trace shows the request Refresh sent, and the window's state keeps that the information
    // is known.
    EXPECT_TRUE(trace().contains("TX ae 00"));
    EXPECT_TRUE(window->state().infoKnown);
}

TEST_F(NandWindowTest, FailedRefreshLeavesOnlyRefresh)
{
    // One faulted reply is enough to fail Refresh; afterwards Refresh is the only operation
    // control left enabled and the log carries the communication error.
    useScenario(R"("faults": {"nandReplies": [{"opcode": 161, "length": 5}]})");
    refresh();
    for (Id id : kOperationControls)
        EXPECT_EQ(enabled(id), id == Id::Refresh) << int(id);
    EXPECT_TRUE(logText().contains("\t +  COMM Error!\r\n"));
}

TEST_F(NandWindowTest, RowAndFatRules)
{
    refresh();
    // Unchecking row 2 disables its name, open button and start block together.
    click(Id::File2Check);
    for (Id id : {Id::File2Name, Id::OpenFile2, Id::File2StartBlock})
        EXPECT_FALSE(enabled(id)) << int(id);
    // Checking FAT start block writing enables the field that holds the block number to write.
    click(Id::WriteFatStartBlock);
    EXPECT_TRUE(enabled(Id::FatStartBlockToWrite));
    // Row 1's name box shares its id with the bad block list's text, which this window owns.
    click(Id::File1Check);
    // findControl must resolve the shared id to the main window's widget, or the enabled checks
    // below would read the bad block list's text.
    EXPECT_EQ(control(Id::File1Name)->window(), window.get());
    for (Id id : {Id::File1Name, Id::OpenFile1, Id::File1StartBlock})
        EXPECT_FALSE(enabled(id)) << int(id);
    click(Id::File1Check);
    click(Id::File3Check);
    EXPECT_TRUE(enabled(Id::File3Name) && enabled(Id::OpenFile3) && enabled(Id::File3StartBlock));
}

TEST_F(NandWindowTest, RecordFilesShowTheSizeOfTheirImage)
{
    // 5000 bytes from 0x100, with a gap of 0x40 that the reading fills.
    const QByteArray records =
        recordfiles::srecFile(0x100, QByteArray(1000, 'a')).replace(recordfiles::srecRecord(7, 0x100, {}), "")
        + recordfiles::srecFile(0x100 + 1040, QByteArray(3960, 'b'));
    // The first S-record file loses its end record, so the two files read as one image: 1000 bytes
    // from 0x100, 40 unfilled bytes, then 3960 bytes, giving 1000 + 40 + 3960 = 5000.
    files.nextOpen = {makeFile("fs.srec", records)};
    click(Id::OpenFile2);
    // The open dialog's last filter list is compared word for word.
    EXPECT_EQ(files.openFilters.last(), "Firmware files(*.bin *.hex *.ihex *.s19 *.s28 *.s37 *.srec *.mot);;"
                                        "Intel HEX(*.hex *.ihex);;Motorola S-record(*.s19 *.s28 *.s37 *.srec *.mot);;"
                                        "bin 파일(*.bin);;모든파일(*.*)");
    EXPECT_EQ(text(Id::File2Name), "fs.srec");
    EXPECT_EQ(text(Id::File2Size), "5000");
}

TEST_F(NandWindowTest, FileChoicesOutliveAShowing)
{
    files.nextOpen = {makeFile("second.bin", QByteArray(5000, 'x'))};
    click(Id::OpenFile2);
    EXPECT_EQ(text(Id::File2Name), "second.bin");
    EXPECT_EQ(text(Id::File2Size), "5000");
    refresh();
    // reject hides the window and show brings it back; the chosen file and its size survive, while
    // the Refresh fields come back empty even though the state still marks the information as
    // known.
    window->reject();
    window->show();
    EXPECT_EQ(text(Id::File2Name), "second.bin");
    EXPECT_EQ(text(Id::File2Size), "5000");
    EXPECT_TRUE(text(Id::File1Size).isEmpty());
    EXPECT_TRUE(text(Id::DeviceName).isEmpty()); // the information waits for the next Refresh
    EXPECT_TRUE(window->state().infoKnown);
}

TEST_F(NandWindowTest, RefusalsBeforeAnythingIsSent)
{
    refresh();
    // The trace length before the refusals; it must not grow, which proves none of them sent
    // anything.
    const int traced = int(trace().size());

    click(Id::Download); // File1 checked, no file chosen
    EXPECT_EQ(prompter.texts(), QStringList{"File1 Open Error!"});

    prompter.clear();
    // Answering No to the erase question refuses Erase before anything is sent.
    prompter.answerNext(Prompter::Answer::No);
    click(Id::Erase);
    EXPECT_EQ(prompter.texts(), QStringList{"Are you sure of erasing NAND Flash?"});
    EXPECT_EQ(prompter.shown().first().buttons, Prompter::Buttons::YesNo);

    // Another operation holds the gate.
    {
        // Holding the gate's ticket stands for another operation; while it is held, Refresh and
        // Read Block start nothing.
        const OperationGate::Ticket other = gate.tryEnter();
        ASSERT_TRUE(other);
        click(Id::Refresh);
        click(Id::ReadBlock);
        EXPECT_FALSE(window->operationRunning());
    }

    for (Id id : kOperationControls)
        EXPECT_EQ(enabled(id), id != Id::ReadBadBlock || window->state().hasBadBlocks) << int(id);
    EXPECT_EQ(int(trace().size()), traced);
}

TEST_F(NandWindowTest, DownloadThenReadBackViewCopyAndSave)
{
    refresh();
    // 3 marker bytes plus 16484 filler bytes make 16487 bytes, more than one 16384-byte block.
    QByteArray data("NA\xFF", 3);
    data.append(QByteArray(16384 + 100, '\x5A'));
    files.nextOpen = {makeFile("image.bin", data)};
    click(Id::OpenFile1);
    click(Id::File2Check); // File2 out
    type(Id::File1StartBlock, "00020");
    click(Id::Download);
    waitIdle();
    ASSERT_FALSE(prompter.texts().isEmpty()) << logText().right(600).toStdString();
    EXPECT_EQ(prompter.texts().last(), "File1 Download\r\nComplete!");
    // The status keeps the last step's text after the completion message.
    EXPECT_EQ(control<QLabel>(Id::Status)->text(), "File1 Downloading~");

    type(Id::ReadStartBlock, "00020");
    type(Id::ReadCount, "00002");
    QString copied, savedName;
    QByteArray shown;
    const QString savePath = dir.filePath("blocks.bin");
    makeFile("blocks.bin", "old content");
    onNextModal([&](QWidget *modal) {
        auto *view = qobject_cast<CReadNdFlash *>(modal);
        ASSERT_TRUE(view);
        view->copySelection(); // right after opening: the byte at offset 0
        copied = QGuiApplication::clipboard()->text();
        // Selecting offsets 0 to 2 copies three bytes, 4E 41 FF, which lastCopied returns as raw
        // bytes.
        view->hexView()->setSelection(0, 2);
        view->copySelection();
        shown = QByteArray(view->lastCopied());
        // The save path is queued before Save As is clicked; blocks.bin already exists with other
        // content and must be replaced.
        files.nextSave = savePath;
        findControl<QPushButton>(view, ReadNdFlashId::SaveAs)->click();
        savedName = findControl<QLineEdit>(view, ReadNdFlashId::SavedFile)->text();
        // Two blocks read from block 20 give 2 x 16384 = 32768 bytes in the view.
        EXPECT_EQ(view->hexView()->dataSize(), 32768);
        EXPECT_EQ(view->hexView()->horizontalScrollBar()->maximum(), 0) << "whole rows with their characters";
        EXPECT_TRUE(fitsOperatorScreen(view)) << view->width() << "x" << view->height();
    });
    click(Id::ReadBlock);
    waitIdle();
    EXPECT_EQ(copied, "4E ");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "4E 41 FF ");
    EXPECT_EQ(shown, QByteArray("NA\xFF", 3));
    EXPECT_EQ(savedName, "blocks.bin");
    EXPECT_EQ(prompter.shown().last().text, "<blocks.bin> File Save Complete!");
    EXPECT_EQ(prompter.shown().last().caption, "Save As");
    QFile saved(savePath);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray content = saved.readAll();
    EXPECT_EQ(content.size(), 32768);
    EXPECT_EQ(content.left(data.size()), data);
    EXPECT_FALSE(trace().contains("TX d1 00")); // the last chunk was short

    const auto records = recordsIn(box.filePath("records"));
    // Three records in order: the Refresh, the Download with its one file at start sector 20 and
    // its byte count, and the Read with its block options.
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0]["operation"].toString(), "NAND Refresh");
    const QJsonObject &download = records[1];
    EXPECT_EQ(download["operation"].toString(), "NAND Download");
    EXPECT_EQ(download["ending"].toString(), "finished");
    ASSERT_EQ(download["files"].toArray().size(), 1);
    EXPECT_EQ(download["files"][0]["path"].toString(), dir.filePath("image.bin"));
    EXPECT_EQ(download["files"][0]["startSector"].toInt(), 20);
    EXPECT_EQ(download["bytes"].toInteger(), data.size());
    const QJsonObject &read = records[2];
    EXPECT_EQ(read["operation"].toString(), "NAND Read");
    EXPECT_EQ(read["options"].toObject(), (QJsonObject{{"firstBlock", 20}, {"blockCount", 2}}));
    EXPECT_EQ(read["bytes"].toInteger(), 32768);
}

TEST_F(NandWindowTest, BadBlockListShowsEveryNumber)
{
    QStringList numbers;
    QString list;
    // Fifteen numbers, 100, 107, ... 198, so the list must show more than a few.
    for (int i = 0; i < 15; ++i)
        numbers << QString::number(100 + 7 * i);
    useScenario(QStringLiteral(R"("nand": {"badBlocks": [%1]})").arg(numbers.join(", ")));
    refresh();
    onNextModal([&](QWidget *modal) {
        auto *badList = qobject_cast<CBadBlkList *>(modal);
        ASSERT_TRUE(badList);
        list = badList->listText();
        auto *text = badList->findChild<QPlainTextEdit *>(controlName(BadBlkListId::Dialog, BadBlkListId::List));
        ASSERT_TRUE(text);
        EXPECT_EQ(text->accessibleName(), "Bad Block List");
        EXPECT_TRUE(fitsOperatorScreen(badList));
    });
    click(Id::ReadBadBlock);
    waitIdle();
    // The list starts with the count line and a blank line, then one number per line, each
    // followed by a newline.
    EXPECT_EQ(list, "Bad Block Count => 15\n\n" + numbers.join("\n") + "\n");
    EXPECT_TRUE(enabled(Id::ReadBadBlock));
}

TEST_F(NandWindowTest, EraseAllGoesPastBadBlocksToTheEnd)
{
    useScenario(R"("nand": {"totalBlocks": 64, "badBlocks": [4, 9, 11]})");
    // Erase All runs here without a Refresh first.
    click(Id::EraseAll); // confirmed
    waitIdle();
    EXPECT_EQ(control<QLabel>(Id::Status)->text(), "NAND Flash Erase All Complete! (3 bad blocks skipped)");
    EXPECT_EQ(control<QProgressBar>(Id::Progress)->value(), 100);
    EXPECT_EQ(prompter.texts().last(), "Erase All Complete!\r\n\r\nBad blocks skipped: 4, 9, 11");
    EXPECT_TRUE(logText().contains("\tBad blocks skipped: 4, 9, 11\r\n"));
    // With 64 blocks the last is 63, which appears as 3f in the sent request, so the erase went
    // past the bad blocks to the end.
    EXPECT_TRUE(trace().contains("TX c0 04 3f 00 00 00")); // the last block
    EXPECT_TRUE(trace().contains("RX c0 01 fe"));
    // Erase All fills in the bad block count and enables Download without a separate Refresh.
    EXPECT_EQ(text(Id::BadBlockCount), "3");
    EXPECT_TRUE(enabled(Id::Download));
}

// The status line shows every text the operations show whole, at the window's default size, and
// a screen reader reads it as the status.
TEST_F(NandWindowTest, StatusIsShownWholeAndReadByScreenReaders)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QSize size = window->size();
    EXPECT_TRUE(fitsOperatorScreen(window.get())) << size.width() << "x" << size.height();
    useScenario(R"("nand": {"totalBlocks": 64, "badBlocks": [4, 9, 11]})");
    click(Id::EraseAll);
    waitIdle();
    auto *status = control<QLabel>(Id::Status);
    EXPECT_EQ(accessibleText(status, QAccessible::Name), "NAND Flash Erase All Complete! (3 bad blocks skipped)");
    EXPECT_EQ(accessibleText(status, QAccessible::Description), "Status");
    // Texts with the widest numbers the operations can show; each is set directly and must fit the
    // status label whole without the window growing.
    for (const QString &text : {QStringLiteral("File3 Download stopped at Bad Block <65535>"),
                                QStringLiteral("NAND Flash Block Erase Complete! (65535 bad blocks skipped)"),
                                QStringLiteral("NAND Flash Erase All Complete! (99999 bad blocks skipped)"),
                                QStringLiteral("FAT Start Block Number <0xffff> Writing"),
                                QStringLiteral("NAND Flash Block Erasing~, for File3")}) {
        window->setStatusText(text);
        QCoreApplication::processEvents();
        EXPECT_TRUE(showsWholeText(status)) << text.toStdString();
    }
    EXPECT_EQ(window->size(), size);
}

TEST_F(NandWindowTest, ClosingDuringAnOperationStopsIt)
{
    useScenario(R"("latencyUs": 2000)");
    click(Id::EraseAll); // Erase All, confirmed
    // Extra latency keeps Erase All running; a status starting with No.< shows it is past its
    // start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return control<QLabel>(Id::Status)->text().startsWith("No.<"); }));
    // reject stops the operation at once: nothing runs, the gate is free, and the status stays the
    // same over the next 50 ms, so no late update arrives.
    window->reject();
    EXPECT_FALSE(window->operationRunning());
    EXPECT_FALSE(gate.isBusy());
    const QString status = control<QLabel>(Id::Status)->text();
    QTest::qWait(50);
    EXPECT_EQ(control<QLabel>(Id::Status)->text(), status);
    EXPECT_TRUE(logText().endsWith("\t ->  Exit Download!\r\n"));
    // The box connection is closed last, and the one record says the Erase All was stopped.
    EXPECT_EQ(trace().last(), "CLOSE");
    const auto records = recordsIn(box.filePath("records"));
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0]["operation"].toString(), "NAND Erase All");
    EXPECT_EQ(records[0]["ending"].toString(), "stopped");
}

// The close box and Esc ask before they stop a running operation; No lets it go on.
TEST_F(NandWindowTest, ClosingDuringAnOperationAsksFirst)
{
    const QString question = "A run is in progress. Stop it and close?";
    useScenario(R"("latencyUs": 2000)");
    click(Id::EraseAll); // Erase All, confirmed
    ASSERT_TRUE(QTest::qWaitFor([&] { return control<QLabel>(Id::Status)->text().startsWith("No.<"); }));
    prompter.clear();
    prompter.answerNext(Prompter::Answer::No);
    // close and Esc each ask once; both No answers leave the window shown and the operation
    // running.
    window->close();
    prompter.answerNext(Prompter::Answer::No);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(prompter.texts(), (QStringList{question, question}));
    EXPECT_EQ(prompter.shown().first().buttons, Prompter::Buttons::YesNo);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->operationRunning());

    QTest::keyClick(window.get(), Qt::Key_Escape); // answered Yes
    // Yes hides the window, stops the operation, frees the gate and closes the box connection.
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->operationRunning());
    EXPECT_FALSE(gate.isBusy());
    EXPECT_EQ(trace().last(), "CLOSE");

    prompter.clear();
    window->show();
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(prompter.shown().isEmpty()) << "nothing runs, nothing is asked";
}

TEST_F(NandWindowTest, ShortRepliesAreCommunicationErrors)
{
    // Data replies cut before their last byte: Refresh fails and shows nothing of them.
    struct DataCase {
        const char *fault;
        Id emptyField;
    };
    // Each fault cuts one data reply; the field that reply fills must stay empty.
    const DataCase dataCases[] = {
        {R"({"opcode": "0xA0", "size": 12})", Id::DeviceName},
        {R"({"opcode": "0xA1", "size": 5})", Id::BadBlockCount},
        {R"({"opcode": "0xA5", "size": 3})", Id::FatStartBlock},
    };
    for (const DataCase &c : dataCases) {
        useScenario(QStringLiteral(R"("faults": {"shortReplies": [%1]})").arg(c.fault));
        refresh();
        EXPECT_TRUE(text(c.emptyField).isEmpty()) << c.fault;
        // Whichever reply failed, Refresh leaves only itself enabled, the log ends with the error
        // and the program end lines, and the state marks the information unknown.
        for (Id id : kOperationControls)
            EXPECT_EQ(enabled(id), id == Id::Refresh) << c.fault << " " << int(id);
        EXPECT_TRUE(logText().endsWith("\t +  COMM Error!\r\n\r\nSTART(\xE2\x98\x86). <NDFL Program End> Process\r\n"
                                       "END(\xE2\x98\x86). <NDFL Program End\r\n\r\n\t ->  Exit Download!\r\n"))
            << c.fault;
        EXPECT_FALSE(window->state().infoKnown);
    }

    // Status replies cut after the length byte: the step fails, nothing is reported complete.
    useScenario(R"("nand": {})");
    refresh();
    files.nextOpen = {makeFile("image.bin", QByteArray(200, 'a'))};
    click(Id::OpenFile1);
    // File2 is unchecked, so Download needs only the chosen File1; the erase bounds 2 to 5 give
    // Erase its range.
    click(Id::File2Check);
    type(Id::EraseFirst, "0002");
    type(Id::EraseLast, "0005");
    struct StatusCase {
        const char *fault;
        Id button;
        QString opcode;
    };
    const StatusCase statusCases[] = {
        {R"({"opcode": "0xC0", "size": 2})", Id::Erase, "c0"},
        {R"({"opcode": "0xD1", "size": 2})", Id::Download, "d1"},
    };
    for (const StatusCase &c : statusCases) {
        useScenario(QStringLiteral(R"("faults": {"shortReplies": [%1]})").arg(c.fault));
        prompter.clear();
        const qsizetype logBefore = logText().size();
        const qsizetype traceBefore = trace().size();
        click(c.button);
        waitIdle();
        EXPECT_TRUE(logText().mid(logBefore).contains("\t +  COMM Error!\r\n")) << c.fault;
        // Only the first request of the opcode went out; its reply stopped after the length byte.
        const QStringList sent = trace().mid(traceBefore);
        EXPECT_EQ(sent.filter(QRegularExpression("^TX " + c.opcode + " ")).size(), 1) << c.fault;
        EXPECT_TRUE(sent.contains("RX " + c.opcode + " 01")) << c.fault;
        for (const QString &shown : prompter.texts())
            EXPECT_FALSE(shown.contains("Complete")) << c.fault << " " << shown.toStdString();
    }
}

TEST_F(NandWindowTest, SpecialAndOversizedFilesAreRefusedBeforeTheBoxIsOpened)
{
    refresh();
    const QString pipe = dir.filePath("pipe.bin");
    // A named pipe, which is not a regular file, and a file of 2^32 + 100 = 4294967396 bytes made
    // by resize.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QFile big(dir.filePath("big.bin"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize((qint64(1) << 32) + 100));
    big.close();
    struct Case {
        QString path;
        QString size;
        QString message;
    };
    const Case cases[] = {
        {pipe, "0", "File1 is not a regular file!\r\nChoose a file to download."},
        {big.fileName(), "4294967396", "File1 is too large (4 GB or more)!\r\nChoose a file smaller than 4 GB."},
    };
    click(Id::File2Check); // File2 out
    for (const Case &c : cases) {
        const qsizetype traced = trace().size();
        prompter.clear();
        files.nextOpen = {c.path};
        click(Id::OpenFile1);
        // The size field shows 0 for the pipe and the full byte count for the large file.
        EXPECT_EQ(text(Id::File1Size), c.size);
        click(Id::Download);
        EXPECT_EQ(prompter.texts(), QStringList{c.message});
        EXPECT_FALSE(window->operationRunning());
        // Both are refused with their own message before anything is sent, and Download stays
        // enabled for another try.
        EXPECT_EQ(trace().size(), traced);
        EXPECT_TRUE(enabled(Id::Download));
    }
}

TEST_F(NandWindowTest, RunHistoryOpensOverTheWindowsRecords)
{
    // One record is written straight into the window's records folder; append's result must be
    // false for the test to go on.
    RunRecord record;
    record.start = QDateTime::currentDateTime();
    record.end = record.start;
    record.operation = QStringLiteral("NAND Erase All");
    ASSERT_FALSE(RecordBook(records.folder()).append(record));

    click(Id::RunHistory);
    auto *history = findControl<RunHistoryDialog>(window.get(), RunHistoryId::Dialog);
    ASSERT_TRUE(history);
    EXPECT_TRUE(history->isVisible());
    const QAbstractItemModel *rows = findControl<QTableView>(history, RunHistoryId::Rows)->model();
    // The history table fills after it opens, so the test waits up to 10 s for the one row, whose
    // second column is the operation.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows->rowCount() == 1; }, 10000));
    EXPECT_EQ(rows->index(0, 1).data().toString(), "NAND Erase All");
}
