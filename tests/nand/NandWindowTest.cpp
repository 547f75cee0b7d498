#include "tests/nand/NandWindowFixture.h"

#include "nand/ui/CBadBlkList.h"
#include "nand/ui/CReadNdFlash.h"
#include "kit/MaskedField.h"
#include "tests/support/Readable.h"

#include <QClipboard>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollBar>

#include <sys/stat.h>

namespace {
const int kOperationControls[] = {1087, 1088, 1089, 1083, 1085, 1082, 1084, 1086, 1065, 1071, 1072, 1073, 1081, 1095};
}

class NandWindowTest : public NandWindowFixture {};

TEST_F(NandWindowTest, OpensWithOnlyRefreshEraseAllAndTheFirstTwoRows)
{
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8(" \xE2\x98\x85 NAND Flash Management for [KV208 NAND] - Version 1.03"));
    EXPECT_EQ(control<QLabel>(1090)->text(), "Ready!");
    for (int id : {1095, 1086, 1066, 1057, 1074, 1067, 1069, 1075})
        EXPECT_TRUE(enabled(id)) << id;
    for (int id : {1083, 1085, 1087, 1088, 1089, 1082, 1084, 1065, 1071, 1072, 1073, 1081, 1068, 1070, 1076, 1080})
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_TRUE(control<QCheckBox>(1071)->isChecked());
    EXPECT_FALSE(control<QCheckBox>(1073)->isChecked());
    EXPECT_EQ(control<MaskedField>(1088)->text(), "00000");
    EXPECT_EQ(control<MaskedField>(1082)->text(), "0000");
    for (int id = 1060; id <= 1064; ++id)
        EXPECT_TRUE(text(id).isEmpty());
}

TEST_F(NandWindowTest, RefreshShowsTheInformationAndHandsBackTheControls)
{
    for (const auto &[badBlocks, readBadBlockEnabled] : {std::pair{"[]", false}, std::pair{"[4, 9, 11]", true}}) {
        useScenario(QStringLiteral(R"("nand": {"deviceName": "K9F NAND", "totalBlocks": 512, "fatStartBlock": 37, "badBlocks": %1})").arg(badBlocks));
        refresh();
        EXPECT_EQ(text(1060), "K9F NAND");
        EXPECT_EQ(text(1061), "512");
        EXPECT_EQ(text(1062), "16384 byte");
        EXPECT_EQ(text(1064), "37");
        EXPECT_EQ(control<MaskedField>(1080)->promptText(), "00037");
        EXPECT_EQ(enabled(1065), readBadBlockEnabled) << badBlocks;
        for (int id : {1087, 1088, 1089, 1083, 1085, 1082, 1084, 1086, 1071, 1072, 1073, 1081, 1095})
            EXPECT_TRUE(enabled(id)) << id;
        EXPECT_FALSE(enabled(1080)); // FAT unchecked
        EXPECT_FALSE(enabled(1068)); // row 3 unchecked
    }
    EXPECT_TRUE(trace().contains("TX ae 00"));
    EXPECT_TRUE(window->state().infoKnown);
}

TEST_F(NandWindowTest, FailedRefreshLeavesOnlyRefresh)
{
    useScenario(R"("faults": {"nandReplies": [{"opcode": 161, "length": 5}]})");
    refresh();
    for (int id : kOperationControls)
        EXPECT_EQ(enabled(id), id == 1095) << id;
    EXPECT_TRUE(logText().contains("\t +  COMM Error!\r\n"));
}

TEST_F(NandWindowTest, RowAndFatRules)
{
    refresh();
    click(1072);
    for (int id : {1069, 1067, 1075})
        EXPECT_FALSE(enabled(id)) << id;
    click(1081);
    EXPECT_TRUE(enabled(1080));
    click(1073);
    EXPECT_TRUE(enabled(1070) && enabled(1068) && enabled(1076));
}

TEST_F(NandWindowTest, FileChoicesOutliveAShowing)
{
    files.nextOpen = {makeFile("second.bin", QByteArray(5000, 'x'))};
    click(1067);
    EXPECT_EQ(text(1069), "second.bin");
    EXPECT_EQ(text(1078), "5000");
    refresh();
    window->reject();
    window->show();
    EXPECT_EQ(text(1069), "second.bin");
    EXPECT_EQ(text(1078), "5000");
    EXPECT_TRUE(text(1077).isEmpty());
    EXPECT_TRUE(text(1060).isEmpty()); // the information waits for the next Refresh
    EXPECT_TRUE(window->state().infoKnown);
}

TEST_F(NandWindowTest, RefusalsBeforeAnythingIsSent)
{
    refresh();
    const int traced = int(trace().size());

    click(1083); // File1 checked, no file chosen
    EXPECT_EQ(prompter.texts(), QStringList{"File1 Open Error!"});

    prompter.clear();
    prompter.answerNext(Prompter::Answer::No);
    click(1085);
    EXPECT_EQ(prompter.texts(), QStringList{"Are you sure of erasing NAND Flash?"});
    EXPECT_EQ(prompter.shown().first().buttons, Prompter::Buttons::YesNo);

    // Another operation holds the gate.
    {
        const OperationGate::Ticket other = gate.tryEnter();
        ASSERT_TRUE(other);
        click(1095);
        click(1087);
        EXPECT_FALSE(window->operationRunning());
    }

    for (int id : kOperationControls)
        EXPECT_EQ(enabled(id), id != 1065 || window->state().hasBadBlocks) << id;
    EXPECT_EQ(int(trace().size()), traced);
}

TEST_F(NandWindowTest, DownloadThenReadBackViewCopyAndSave)
{
    refresh();
    QByteArray data("NA\xFF", 3);
    data.append(QByteArray(16384 + 100, '\x5A'));
    files.nextOpen = {makeFile("image.bin", data)};
    click(1066);
    click(1072); // File2 out
    type(1074, "00020");
    click(1083);
    waitIdle();
    ASSERT_FALSE(prompter.texts().isEmpty()) << logText().right(600).toStdString();
    EXPECT_EQ(prompter.texts().last(), "File1 Download\r\nComplete!");
    EXPECT_EQ(control<QLabel>(1090)->text(), "File1 Downloading~");

    type(1088, "00020");
    type(1089, "00002");
    QString copied, savedName;
    QByteArray shown;
    const QString savePath = dir.filePath("blocks.bin");
    makeFile("blocks.bin", "old content");
    onNextModal([&](QWidget *modal) {
        auto *view = qobject_cast<CReadNdFlash *>(modal);
        ASSERT_TRUE(view);
        view->copySelection(); // right after opening: the byte at offset 0
        copied = QGuiApplication::clipboard()->text();
        view->hexView()->setSelection(0, 2);
        view->copySelection();
        shown = QByteArray(view->lastCopied());
        files.nextSave = savePath;
        view->findChild<QPushButton *>("1093")->click();
        savedName = view->findChild<QLineEdit *>("1094")->text();
        EXPECT_EQ(view->hexView()->dataSize(), 32768);
        EXPECT_EQ(view->hexView()->horizontalScrollBar()->maximum(), 0) << "whole rows with their characters";
        EXPECT_TRUE(fitsOperatorScreen(view)) << view->width() << "x" << view->height();
    });
    click(1087);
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
}

TEST_F(NandWindowTest, BadBlockListShowsEveryNumber)
{
    QStringList numbers;
    QString list;
    for (int i = 0; i < 15; ++i)
        numbers << QString::number(100 + 7 * i);
    useScenario(QStringLiteral(R"("nand": {"badBlocks": [%1]})").arg(numbers.join(", ")));
    refresh();
    onNextModal([&](QWidget *modal) {
        auto *badList = qobject_cast<CBadBlkList *>(modal);
        ASSERT_TRUE(badList);
        list = badList->listText();
        EXPECT_TRUE(fitsOperatorScreen(badList));
    });
    click(1065);
    waitIdle();
    EXPECT_EQ(list, "Bad Block Count => 15\n\n" + numbers.join("\n") + "\n");
    EXPECT_TRUE(enabled(1065));
}

TEST_F(NandWindowTest, EraseAllGoesPastBadBlocksToTheEnd)
{
    useScenario(R"("nand": {"totalBlocks": 64, "badBlocks": [4, 9, 11]})");
    click(1086); // confirmed
    waitIdle();
    EXPECT_EQ(control<QLabel>(1090)->text(), "NAND Flash Erase All Complete! (3 bad blocks skipped)");
    EXPECT_EQ(control<QProgressBar>(1091)->value(), 100);
    EXPECT_EQ(prompter.texts().last(), "Erase All Complete!\r\n\r\nBad blocks skipped: 4, 9, 11");
    EXPECT_TRUE(logText().contains("\tBad blocks skipped: 4, 9, 11\r\n"));
    EXPECT_TRUE(trace().contains("TX c0 04 3f 00 00 00")); // the last block
    EXPECT_TRUE(trace().contains("RX c0 01 fe"));
    EXPECT_EQ(text(1063), "3");
    EXPECT_TRUE(enabled(1083));
}

// The status line shows every text the operations show whole, at the window's default size, and
// a screen reader reads it as the status.
TEST_F(NandWindowTest, StatusIsShownWholeAndReadByScreenReaders)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QSize size = window->size();
    EXPECT_TRUE(fitsOperatorScreen(window.get())) << size.width() << "x" << size.height();
    useScenario(R"("nand": {"totalBlocks": 64, "badBlocks": [4, 9, 11]})");
    click(1086);
    waitIdle();
    auto *status = control<QLabel>(1090);
    EXPECT_EQ(accessibleText(status, QAccessible::Name), "NAND Flash Erase All Complete! (3 bad blocks skipped)");
    EXPECT_EQ(accessibleText(status, QAccessible::Description), "Status");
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
    click(1086); // Erase All, confirmed
    ASSERT_TRUE(QTest::qWaitFor([&] { return control<QLabel>(1090)->text().startsWith("No.<"); }));
    window->reject();
    EXPECT_FALSE(window->operationRunning());
    EXPECT_FALSE(gate.isBusy());
    const QString status = control<QLabel>(1090)->text();
    QTest::qWait(50);
    EXPECT_EQ(control<QLabel>(1090)->text(), status);
    EXPECT_TRUE(logText().endsWith("\t ->  Exit Download!\r\n"));
    EXPECT_EQ(trace().last(), "CLOSE");
}

// The close box and Esc ask before they stop a running operation; No lets it go on.
TEST_F(NandWindowTest, ClosingDuringAnOperationAsksFirst)
{
    const QString question = "A run is in progress. Stop it and close?";
    useScenario(R"("latencyUs": 2000)");
    click(1086); // Erase All, confirmed
    ASSERT_TRUE(QTest::qWaitFor([&] { return control<QLabel>(1090)->text().startsWith("No.<"); }));
    prompter.clear();
    prompter.answerNext(Prompter::Answer::No);
    window->close();
    prompter.answerNext(Prompter::Answer::No);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(prompter.texts(), (QStringList{question, question}));
    EXPECT_EQ(prompter.shown().first().buttons, Prompter::Buttons::YesNo);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->operationRunning());

    QTest::keyClick(window.get(), Qt::Key_Escape); // answered Yes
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
        int emptyField;
    };
    const DataCase dataCases[] = {
        {R"({"opcode": "0xA0", "size": 12})", 1060},
        {R"({"opcode": "0xA1", "size": 5})", 1063},
        {R"({"opcode": "0xA5", "size": 3})", 1064},
    };
    for (const DataCase &c : dataCases) {
        useScenario(QStringLiteral(R"("faults": {"shortReplies": [%1]})").arg(c.fault));
        refresh();
        EXPECT_TRUE(text(c.emptyField).isEmpty()) << c.fault;
        for (int id : kOperationControls)
            EXPECT_EQ(enabled(id), id == 1095) << c.fault << " " << id;
        EXPECT_TRUE(logText().endsWith("\t +  COMM Error!\r\n\r\nSTART(\xE2\x98\x86). <NDFL Program End> Process\r\n"
                                       "END(\xE2\x98\x86). <NDFL Program End\r\n\r\n\t ->  Exit Download!\r\n"))
            << c.fault;
        EXPECT_FALSE(window->state().infoKnown);
    }

    // Status replies cut after the length byte: the step fails, nothing is reported complete.
    useScenario(R"("nand": {})");
    refresh();
    files.nextOpen = {makeFile("image.bin", QByteArray(200, 'a'))};
    click(1066);
    click(1072);
    type(1082, "0002");
    type(1084, "0005");
    struct StatusCase {
        const char *fault;
        int button;
        QString opcode;
    };
    const StatusCase statusCases[] = {
        {R"({"opcode": "0xC0", "size": 2})", 1085, "c0"},
        {R"({"opcode": "0xD1", "size": 2})", 1083, "d1"},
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
    click(1072); // File2 out
    for (const Case &c : cases) {
        const qsizetype traced = trace().size();
        prompter.clear();
        files.nextOpen = {c.path};
        click(1066);
        EXPECT_EQ(text(1077), c.size);
        click(1083);
        EXPECT_EQ(prompter.texts(), QStringList{c.message});
        EXPECT_FALSE(window->operationRunning());
        EXPECT_EQ(trace().size(), traced);
        EXPECT_TRUE(enabled(1083));
    }
}
