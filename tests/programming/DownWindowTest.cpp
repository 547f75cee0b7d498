/*
 * Drives the whole download window against the fixture's simulated box: tests set a scenario
 * (latency, faults, firmware) as JSON, open and activate the window, load files through the queued
 * file dialog or a drop, click or key the buttons and wait for the run to end. Results are read
 * back from the socket lines and their colours, the counters, the list's cells, the box's TX
 * trace, the log text, the prompts, the settings and the JSON record lines a run writes under the
 * box's records folder. The gate is the shared busy flag: while a run or another ticket holds it,
 * the buttons send nothing.
 */
#include "tests/programming/SimulatedWindowFixture.h"

#include "checksum/FileChecksum.h"
#include "tests/support/KeyboardFocus.h"
#include "tests/support/ListInput.h"
#include "tests/support/RecordLines.h"
#include "tests/support/Readable.h"
#include "tests/support/RecordFiles.h"
#include "tests/support/TestFiles.h"
#include "kit/ReportList.h"
#include "kit/TextProgressBar.h"
#include "records/ui/RunHistoryDialog.h"
#include "records/ui/RunHistoryIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
// The colour a label's text is drawn in, from its palette's WindowText role.
QColor textColour(const QLabel *label)
{
    return label->palette().color(QPalette::WindowText);
}
} // namespace

// The shared simulated-window fixture, with what these tests add: scenarios of their own, an
// active window for key input, and list, socket and button helpers.
class DownWindowTest : public SimulatedWindowFixture {
protected:
    // Replaces the simulated box's scenario for the exchanges that follow, so a test can change
    // faults between runs.
    void scenario(const QByteArray &json) { box.setScenario(json); }
    void open()
    {
        SimulatedWindowFixture::open();
        // Makes the window active and waits for it, so key presses and focus changes reach it.
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    QLabel *label(DownWindowId id) { return control<QLabel>(id); }
    using SimulatedWindowFixture::file;
    ReportList *list() { return control<ReportList>(DownWindowId::List); }
    // Content depends on the size: byte i is i * 13 + size, so a file rewritten at another size
    // has another checksum, and e.g. byte 100 of a 4000-byte file is 0xB4.
    QString file(const QString &name, int size)
    {
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 13 + size);
        return SimulatedWindowFixture::file(name, bytes);
    }
    void load(const QStringList &paths)
    {
        // The next Load Files dialog returns these paths.
        files.nextOpen = paths;
        button(DownWindowId::LoadFiles)->click();
    }
    // A Program run slow enough to be caught under way, the box taking 1 ms a packet: true once it
    // writes.
    bool startSlowProgramRun()
    {
        // 1000 µs per packet keeps a 100000-byte Program run going long enough to act on it
        // mid-run; the wait gives it up to 30 s to start writing.
        scenario(R"({"latencyUs": 1000})");
        open();
        load({file("big.bin", 100000)});
        button(DownWindowId::Program)->click();
        return QTest::qWaitFor([&] { return label(DownWindowId::StepLine)->text().startsWith("Write: "); }, 30000);
    }
    // Types the text into the row's start sector cell through its editor.
    void setSector(int row, const QString &text) { typeIntoCell(list(), row, CDownWindow::ColSector, text); }
    QStringList socketTexts()
    {
        QStringList texts;
        for (int socket = 0; socket < 7; ++socket)
            texts << label(socketLineId(socket))->text();
        return texts;
    }
    // The simulated box's trace lines, e.g. "TX a5 ..." for each packet it received.
    QStringList trace() { return box.traceLines(); }
    // True only if every listed button is enabled; disabled() needs every listed button off, and
    // both are true for an empty list.
    bool enabled(std::initializer_list<DownWindowId> ids)
    {
        for (DownWindowId id : ids)
            if (!button(id)->isEnabled())
                return false;
        return true;
    }
    bool disabled(std::initializer_list<DownWindowId> ids)
    {
        for (DownWindowId id : ids)
            if (button(id)->isEnabled())
                return false;
        return true;
    }
};

TEST_F(DownWindowTest, OpensWithTitleSocketsCountersAndButtons)
{
    settings.writeInt("PreviousSetValue", "SumTotal", 14);
    settings.writeInt("PreviousSetValue", "SumFail", 2);
    device.name = "MINI-ORIOLE-X";
    device.version = 0x0105;
    open();
    // Version 0x0105 reads as 1.05 in the title.
    EXPECT_EQ(window->windowTitle(), " ★ Chip Programmer for [MINI-ORIOLE-X] - Version 1.05");
    EXPECT_EQ(socketTexts(),
              (QStringList{"Ready", "Ready", "Not Used!", "Not Used!", "Not Used!", "Not Used!", "Not Used!"}));
    EXPECT_EQ(textColour(label(DownWindowId::Pack6)), QColor(135, 205, 250));
    EXPECT_EQ(label(DownWindowId::Total)->text(), "14");
    EXPECT_EQ(label(DownWindowId::Success)->text(), "0");
    EXPECT_EQ(label(DownWindowId::Fail)->text(), "2");
    EXPECT_EQ(textColour(label(DownWindowId::Success)), QColor(0, 0, 255));
    // With no file only Blank Check, Erase All and Load Files are enabled.
    EXPECT_TRUE(disabled({DownWindowId::Auto, DownWindowId::RemoveFiles, DownWindowId::RemoveAll, DownWindowId::Program,
                          DownWindowId::Verify}));
    EXPECT_TRUE(enabled({DownWindowId::BlankCheck, DownWindowId::EraseAll, DownWindowId::LoadFiles}));
    EXPECT_FALSE(control<QCheckBox>(DownWindowId::CheckSum)->isChecked());
    EXPECT_EQ(control<TextProgressBar>(DownWindowId::TotalProgress)->text(), "");
    EXPECT_TRUE(list()->isEmptyHintShown());
    EXPECT_EQ(list()->emptyHint(), "[Load Files] button click to download\r\n\r\n[Mouse Drag & Drop] to download");
    EXPECT_EQ(list()->headerTextColor(), QColor(0, 0, 255));

    // Reset zeroes the counters, and closing the window leaves 0 in the settings.
    button(DownWindowId::Reset)->click(); // Reset
    window->reject();
    EXPECT_EQ(settings.readInt("PreviousSetValue", "SumTotal", -1), 0);
    EXPECT_EQ(settings.readInt("PreviousSetValue", "SumFail", -1), 0);
}

TEST_F(DownWindowTest, FileListRules)
{
    open();
    const QString a = file("a.bin", 10);
    // A missing path still gets a row, with an empty name; the rows are numbered 1 to 3 in load
    // order.
    load({a, dir.filePath("gone.bin"), file("c.bin", 20)});
    ASSERT_EQ(list()->rowCount(), 3);
    EXPECT_EQ(list()->text(0, CDownWindow::ColNo), "1");
    EXPECT_TRUE(list()->isChecked(0, CDownWindow::ColEn));
    EXPECT_EQ(list()->text(0, CDownWindow::ColSector), "0");
    EXPECT_EQ(list()->text(0, CDownWindow::ColName), "a.bin");
    EXPECT_EQ(list()->text(1, CDownWindow::ColName), "");
    EXPECT_EQ(list()->text(2, CDownWindow::ColPath), dir.filePath("c.bin"));
    EXPECT_TRUE(list()->isProgress(0, CDownWindow::ColProgress));
    EXPECT_TRUE(enabled({DownWindowId::Auto, DownWindowId::RemoveFiles, DownWindowId::RemoveAll, DownWindowId::Program,
                         DownWindowId::Verify}));
    EXPECT_EQ(control<TextProgressBar>(DownWindowId::TotalProgress)->text(), "0%");

    // Removing the middle row leaves the other numbers as they were.
    list()->selectRow(1);
    // Rows keep their numbers after a removal: the two left read 1 and 3.
    button(DownWindowId::RemoveFiles)->click();
    EXPECT_EQ(list()->text(0, CDownWindow::ColNo), "1");
    EXPECT_EQ(list()->text(1, CDownWindow::ColNo), "3");

    // The start sector edit: 12a is refused, a leading blank or plus sign is taken.
    const struct {
        const char *typed;
        const char *kept;
        bool refused;
    } edits[] = {{"12a", "0", true}, {" 12", " 12", false}, {"+3", "+3", false}, {"", "", false}};
    // Each edit starts from what the last left in row 1: "12a" keeps the "0" and prompts, the
    // others are kept as typed, the empty one too.
    for (const auto &e : edits) {
        prompter.clear();
        const QModelIndex cell = list()->model()->index(1, CDownWindow::ColSector);
        list()->setCurrentIndex(cell);
        list()->edit(cell);
        auto *editor = list()->viewport()->findChild<QLineEdit *>();
        ASSERT_TRUE(editor);
        editor->setText(e.typed);
        // What the delegate does when Enter ends the edit.
        QAbstractItemDelegate *delegate = list()->itemDelegateForIndex(cell);
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
        // closeEditor schedules the editor's deletion; flushing DeferredDelete removes it so the
        // next findChild can't return this old editor.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(list()->text(1, CDownWindow::ColSector), e.kept) << e.typed;
        EXPECT_EQ(prompter.texts(),
                  e.refused ? QStringList{"Wrong Number!!!\r\n\r\nCheck Download Address!"} : QStringList{});
    }

    // The Sector No. header reorders: "" reads 0, so c.bin (row 2, sector 0) keeps its place after a.bin.
    load({file("d.bin", 5)});
    setSector(0, "7");
    setSector(2, "007");
    // A click on the Sector No. header sorts by sector and renumbers the rows; "007" reads as 7,
    // so a.bin and d.bin tie and keep their order.
    list()->horizontalHeader()->sectionClicked(CDownWindow::ColSector);
    QStringList order;
    for (int r = 0; r < 3; ++r)
        order << list()->text(r, CDownWindow::ColNo) + ":" + list()->text(r, CDownWindow::ColName) + ":"
                     + list()->text(r, CDownWindow::ColSector);
    EXPECT_EQ(order, (QStringList{"1:c.bin:0", "2:a.bin:7", "3:d.bin:7"}));

    // The CheckSum header fills the column.
    list()->horizontalHeader()->sectionClicked(CDownWindow::ColChecksum);
    // Eight characters, like the checksum texts elsewhere such as 0000ABCD.
    EXPECT_EQ(list()->text(2, CDownWindow::ColChecksum).size(), 8);

    // En: a cleared row greys; the header checks all when one is cleared, then clears all.
    list()->model()->setData(list()->model()->index(1, CDownWindow::ColEn), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(list()->backgroundColor(1, CDownWindow::ColPath), QColor(200, 200, 200));
    list()->horizontalHeader()->sectionClicked(CDownWindow::ColEn);
    EXPECT_TRUE(list()->isChecked(1, CDownWindow::ColEn));
    EXPECT_EQ(list()->backgroundColor(1, CDownWindow::ColPath), QColor(255, 255, 255));
    list()->horizontalHeader()->sectionClicked(CDownWindow::ColEn);
    EXPECT_FALSE(list()->isChecked(0, CDownWindow::ColEn));
    EXPECT_EQ(list()->backgroundColor(0, CDownWindow::ColNo), QColor(200, 200, 200));
    EXPECT_FALSE(list()->isHeaderChecked());

    button(DownWindowId::RemoveAll)->click();
    EXPECT_EQ(list()->rowCount(), 0);
    EXPECT_TRUE(disabled({DownWindowId::Auto, DownWindowId::RemoveFiles, DownWindowId::RemoveAll, DownWindowId::Program,
                          DownWindowId::Verify}));
    // With no rows the total progress bar shows no text.
    EXPECT_EQ(control<TextProgressBar>(DownWindowId::TotalProgress)->text(), "");

    // A blank check run after Remove All keeps Auto, Program and Verify disabled.
    button(DownWindowId::BlankCheck)->click();
    waitForRun();
    EXPECT_TRUE(disabled({DownWindowId::Auto, DownWindowId::Program, DownWindowId::Verify}));
    EXPECT_TRUE(enabled({DownWindowId::BlankCheck, DownWindowId::EraseAll}));
    EXPECT_EQ(prompter.texts().last(), "Blank Check Complete!");
}

TEST_F(DownWindowTest, ProgramThenVerifyEndWithEverySocketOk)
{
    open();
    // boot.bin's 20000 bytes from sector 0 run into sector 1 (16384 bytes a sector), so app.bin
    // starts at sector 2.
    load({file("boot.bin", 20000), file("app.bin", 1000)});
    setSector(0, "0");
    setSector(1, "2");
    button(DownWindowId::Program)->click();
    // While the run holds the box every run and list button is off.
    EXPECT_TRUE(
        disabled({DownWindowId::Auto, DownWindowId::RemoveFiles, DownWindowId::RemoveAll, DownWindowId::BlankCheck,
                  DownWindowId::Program, DownWindowId::Verify, DownWindowId::EraseAll}));
    waitForRun();
    EXPECT_EQ(socketTexts(), QStringList(7, "Program Complete  → OK!"));
    EXPECT_EQ(textColour(label(DownWindowId::Master)), QColor(0, 0, 205));
    EXPECT_EQ(label(DownWindowId::Total)->text(), "7");
    EXPECT_EQ(label(DownWindowId::Success)->text(), "7");
    // The step line ends on the last file written, app.bin's 1000 bytes.
    EXPECT_EQ(label(DownWindowId::StepLine)->text(), "Write: 1000/1000[byte]");
    EXPECT_EQ(list()->progress(1, CDownWindow::ColProgress), 100);
    EXPECT_EQ(control<TextProgressBar>(DownWindowId::TotalProgress)->value(), 100);
    EXPECT_TRUE(prompter.texts().last().startsWith("Finish!!\r\nFiles Transfer Time "));
    EXPECT_TRUE(
        enabled({DownWindowId::Auto, DownWindowId::RemoveFiles, DownWindowId::RemoveAll, DownWindowId::BlankCheck,
                 DownWindowId::Program, DownWindowId::Verify, DownWindowId::EraseAll}));

    control<QCheckBox>(DownWindowId::CheckSum)->setChecked(true);
    button(DownWindowId::Verify)->click();
    waitForRun();
    EXPECT_EQ(socketTexts(), QStringList(7, "Verify Complete  → OK!"));
    EXPECT_EQ(label(DownWindowId::Total)->text(), "7") << "a Verify run counts nothing";
    // The verify packet is a5, length 8, address 0x8000 as 00 80 00 00 and length 1000 as e8 03 00
    // 00.
    EXPECT_TRUE(trace().contains("TX a5 08 00 80 00 00 e8 03 00 00")) << "app.bin verified at sector 2";
    const QByteArray text = logText();
    EXPECT_TRUE(text.contains("--------  Start File Download  --------\r\n"));
    EXPECT_TRUE(text.endsWith("\t ->  Exit Download!\r\n"));
}

TEST_F(DownWindowTest, FailingPackIsMarkedAndCounted)
{
    // socketFaults makes socket 3 fail programming at byte 100; the other sockets still finish.
    scenario(R"({"faults": {"socketFaults": [{"socket": 3, "operation": "program", "address": 100}]}})");
    open();
    load({file("fw.bin", 4000)});
    button(DownWindowId::Program)->click();
    waitForRun();
    EXPECT_TRUE(label(DownWindowId::Pack3)->text().endsWith("  → ERROR!"))
        << label(DownWindowId::Pack3)->text().toStdString();
    EXPECT_EQ(textColour(label(DownWindowId::Pack3)), QColor(255, 0, 0));
    EXPECT_EQ(label(DownWindowId::Pack2)->text(), "Program Complete  → OK!");
    EXPECT_EQ(label(DownWindowId::Total)->text(), "7");
    // 7 total, 6 good, 1 failed.
    EXPECT_EQ(label(DownWindowId::Success)->text(), "6");
    EXPECT_EQ(label(DownWindowId::Fail)->text(), "1");
}

// The run's record says what the window showed: each socket's result, the step that failed and
// the chunk it failed in, the counts, the file and the device.
TEST_F(DownWindowTest, ARunsRecordMatchesWhatTheWindowShowed)
{
    scenario(R"({"faults": {"socketFaults": [{"socket": 3, "operation": "program", "address": 100}]}})");
    open();
    const QString image = file("fw.bin", 4000);
    load({image});
    button(DownWindowId::Program)->click();
    waitForRun();

    // Exactly one record line was written for this run.
    const auto records = recordsIn(box.filePath("records"));
    ASSERT_EQ(records.size(), 1);
    const QJsonObject &record = records[0];
    EXPECT_EQ(record["operation"].toString(), "Program");
    EXPECT_EQ(record["ending"].toString(), "finished");
    EXPECT_EQ(record["image"].toObject(), (QJsonObject{{"number", 5}, {"name", "ORIOLE-128K"}, {"version", "1.02"}}));
    EXPECT_EQ(record["files"][0]["path"].toString(), image);
    EXPECT_EQ(record["files"][0]["size"].toInteger(), 4000);
    // The record's checksum is the same text as the list's CheckSum cell.
    EXPECT_EQ(record["files"][0]["checksum"].toString(), list()->text(0, CDownWindow::ColChecksum));
    EXPECT_EQ(record["totals"].toObject(), (QJsonObject{{"good", label(DownWindowId::Success)->text().toInt()},
                                                        {"failed", label(DownWindowId::Fail)->text().toInt()}}));
    const QJsonArray sockets = record["sockets"].toArray();
    ASSERT_EQ(sockets.size(), 7);
    for (int i = 0; i < 7; ++i) {
        const QJsonObject socket = sockets[i].toObject();
        // Every socket, the failed one too, reports chip id 0x22.
        EXPECT_EQ(socket["chipId"].toInt(), 0x22);
        if (i == 3)
            continue;
        EXPECT_EQ(socket["result"].toString(), "good") << i;
        EXPECT_EQ(label(socketLineId(i))->text(), "Program Complete  → OK!");
    }
    const QJsonObject failed = sockets[3].toObject();
    EXPECT_EQ(failed["result"].toString(), "failed");
    // failedStep is the step the socket's line shows, without the "  → ERROR!" ending.
    EXPECT_EQ(failed["failedStep"].toString() + "  → ERROR!", label(DownWindowId::Pack3)->text());
    // The first byte goes alone, then 62 at a time: address 100 is in the chunk 63 to 124.
    EXPECT_EQ(failed["range"].toArray(), (QJsonArray{"0000003F", "0000007C"}));
}

TEST_F(DownWindowTest, RunHistoryOpensOverTheWindowsRecords)
{
    open();
    load({file("fw.bin", 4000)});
    button(DownWindowId::Program)->click();
    waitForRun();

    button(DownWindowId::RunHistory)->click();
    auto *history = findControl<RunHistoryDialog>(window.get(), RunHistoryId::Dialog);
    ASSERT_TRUE(history);
    EXPECT_TRUE(history->isVisible());
    const QAbstractItemModel *rows = findControl<QTableView>(history, RunHistoryId::Rows)->model();
    // The wait lets the rows arrive after the dialog is shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows->rowCount() == 1; }, 10000));
    // Column 1 is the operation and column 2 the file name; column 3 reads 7.
    EXPECT_EQ(rows->index(0, 1).data().toString(), "Program");
    EXPECT_EQ(rows->index(0, 2).data().toString(), "fw.bin");
    EXPECT_EQ(rows->index(0, 3).data().toString(), "7");

    // Opened again after another run, it lists that run too.
    button(DownWindowId::Verify)->click();
    waitForRun();
    button(DownWindowId::RunHistory)->click();
    // A second click reuses the dialog rather than opening another, so rows still points at its
    // model.
    EXPECT_EQ(window->findChildren<RunHistoryDialog *>().size(), 1) << "one history window per window";
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows->rowCount() == 2; }, 10000));
    // The newest run is row 0.
    EXPECT_EQ(rows->index(0, 1).data().toString(), "Verify");
}

// At the window's default size every result is shown whole, in the font and colour it is drawn
// with, and a screen reader reads the result with the line's caption as its description.
TEST_F(DownWindowTest, ResultsAreShownWholeAndReadByScreenReaders)
{
    // latencyUs 0 keeps the run quick; socket 3 fails so both OK and ERROR texts are on show.
    scenario(
        R"({"latencyUs": 0, "faults": {"socketFaults": [{"socket": 3, "operation": "program", "address": 100}]}})");
    open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QSize size = window->size();
    // The size is kept to check that the window never grows while longer texts are shown.
    EXPECT_TRUE(fitsOperatorScreen(window.get())) << window->width() << "x" << window->height();
    load({file("fw.bin", 4000)});
    button(DownWindowId::Program)->click();
    waitForRun();
    const QStringList captions{"MASTER", "PACK-1", "PACK-2", "PACK-3", "PACK-4", "PACK-5", "PACK-6"};
    // Each socket line must fit its text and expose it as its accessible name, with its caption,
    // MASTER or PACK-n, as the description.
    for (int i = 0; i < 7; ++i) {
        QLabel *line = label(socketLineId(i));
        EXPECT_TRUE(showsWholeText(line)) << line->text().toStdString();
        EXPECT_EQ(accessibleText(line, QAccessible::Name), line->text());
        EXPECT_EQ(accessibleText(line, QAccessible::Description), captions[i]);
    }
    EXPECT_EQ(accessibleText(label(DownWindowId::Pack2), QAccessible::Name), "Program Complete  → OK!");
    EXPECT_EQ(textColour(label(DownWindowId::Pack3)), QColor(255, 0, 0));
    const QStringList counterCaptions{"Total", "Success", "Fail"};
    const QStringList counts{"7", "6", "1"};
    const DownWindowId counterIds[] = {DownWindowId::Total, DownWindowId::Success, DownWindowId::Fail};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(accessibleText(label(counterIds[i]), QAccessible::Name), counts[i]);
        EXPECT_EQ(accessibleText(label(counterIds[i]), QAccessible::Description), counterCaptions[i]);
    }
    EXPECT_EQ(accessibleText(label(DownWindowId::StepLine), QAccessible::Name), label(DownWindowId::StepLine)->text());

    // Every text a run can show, on every line, without the window changing its size.
    QStringList steps{"Read ID",
                      "InterFlash Manuf ID",
                      "InterFlash Device ID",
                      "Blank Check",
                      "Blank Check Complete",
                      "Sector Erase",
                      "Sector Erase Complete",
                      "Program Enable",
                      "Auto Addr Prog",
                      "Auto Prog",
                      "Program Disable",
                      "Program Complete",
                      "Verify Set Addr",
                      "Verify Data",
                      "Verify Complete",
                      "Flash Erase All",
                      "Flash Erase All Complete",
                      "Download"};
    // A CheckSum text for each hex digit repeated eight times, so the widest digit is tried.
    for (QChar digit : QStringLiteral("0123456789ABCDEF"))
        steps << "CheckSum(" + QString(8, digit) + ")";
    QStringList texts{"Ready", "Not Used!", "Flash Erasing~", "Blank Checking~"};
    for (const QString &step : steps)
        texts << step + "  → OK!" << step + "  → ERROR!";
    // Every step with both endings, plus the texts shown without one, is set on all seven lines at
    // once, and each line must still fit.
    for (const QString &text : texts) {
        for (int i = 0; i < 7; ++i)
            window->showSocketText(i, text);
        QCoreApplication::processEvents();
        for (int i = 0; i < 7; ++i)
            EXPECT_TRUE(showsWholeText(label(socketLineId(i)))) << text.toStdString() << " on " << i;
    }
    // The largest unsigned 32-bit count, 4294967295, must fit the Total label.
    window->showCounters({4294967295u, 4000000000u, 888888888u});
    window->showStepLine("Verify: 524288/524288[byte]");
    QCoreApplication::processEvents();
    for (DownWindowId id : {DownWindowId::Total, DownWindowId::Success, DownWindowId::Fail, DownWindowId::StepLine})
        EXPECT_TRUE(showsWholeText(label(id))) << label(id)->text().toStdString();
    // None of these texts made the window resize.
    EXPECT_EQ(window->size(), size);
    EXPECT_TRUE(label(DownWindowId::Master)->font().bold());
    // MASTER's line is bold at 20 pixels.
    EXPECT_EQ(QFontInfo(label(DownWindowId::Master)->font()).pixelSize(), 20);
}

TEST_F(DownWindowTest, OneOperationAtATime)
{
    open();
    load({file("fw.bin", 100)});
    {
        // Holding a ticket makes the gate busy, so the Program click sends nothing and leaves
        // Program enabled; the ticket is released at the end of this block.
        const OperationGate::Ticket other = gate.tryEnter(); // another operation holds the box
        ASSERT_TRUE(other);
        button(DownWindowId::Program)->click();
        EXPECT_TRUE(trace().isEmpty());
        EXPECT_TRUE(enabled({DownWindowId::Program}));
        // Files can still be added while another operation holds the box.
        load({file("more.bin", 100)});
    }

    // Files added during a run leave the run buttons off until the run ends.
    scenario(R"({"latencyUs": 2000})");
    setSector(1, "1");
    load({file("long.bin", 6000)});
    // 2000 µs per packet keeps the run going while the loads and clicks below happen.
    button(DownWindowId::Program)->click();
    load({file("late.bin", 100)});
    EXPECT_TRUE(disabled({DownWindowId::Auto, DownWindowId::Program, DownWindowId::Verify}));
    // The rows are fw, more, long and late; the header click leaves them in that order while the
    // run is on.
    list()->horizontalHeader()->sectionClicked(CDownWindow::ColSector);
    EXPECT_EQ(list()->text(3, CDownWindow::ColName), "late.bin") << "no reorder while the run shows progress by row";
    button(DownWindowId::Verify)->click();
    waitForRun();
    EXPECT_TRUE(enabled({DownWindowId::Auto, DownWindowId::Program, DownWindowId::Verify}));
    EXPECT_EQ(trace().filter("TX a5").size(), 0) << "the Verify click during the run started nothing";
}

// While a run holds the box, Enter and Space press nothing, whichever button has the focus; Tab
// still moves it.
TEST_F(DownWindowTest, KeysPressNothingWhileARunHoldsTheBox)
{
    settings.writeInt("PreviousSetValue", "SumTotal", 5);
    // The counters change only when the run ends: 5 while the keys are pressed, 12 after.
    ASSERT_TRUE(startSlowProgramRun());
    // Number of file dialogs opened so far, to show that Load Files opened none.
    const qsizetype dialogs = files.captions.size();
    for (DownWindowId id : {DownWindowId::Reset, DownWindowId::LoadFiles}) {
        ASSERT_TRUE(tabTo(button(id)));
        pressKey(Qt::Key_Return);
        pressKey(Qt::Key_Space);
    }
    EXPECT_EQ(label(DownWindowId::Total)->text(), "5");
    EXPECT_EQ(files.captions.size(), dialogs) << "no file dialog opened";
    waitForRun();
    EXPECT_EQ(label(DownWindowId::Total)->text(), "12");
}

TEST_F(DownWindowTest, DroppedFilesAreNumberedAfterTheRows)
{
    open();
    load({file("a.bin", 10)});
    // Dropped files are appended after a.bin and numbered 2 to 4.
    emit list()->filesDropped({file("b.bin", 10), file("c.bin", 10), file("d.bin", 10)});
    ASSERT_EQ(list()->rowCount(), 4);
    EXPECT_EQ(list()->text(3, CDownWindow::ColNo), "4");
    EXPECT_EQ(list()->text(3, CDownWindow::ColName), "d.bin");
}

TEST_F(DownWindowTest, ClosingDuringARunStopsIt)
{
    ASSERT_TRUE(startSlowProgramRun());
    // reject() stops the run at once: the gate is free when it returns, and 100 ms later the trace
    // has no new lines.
    window->reject();
    EXPECT_FALSE(gate.isBusy());
    const int lines = trace().size();
    QTest::qWait(100);
    EXPECT_EQ(trace().size(), lines) << "no exchange after the close";
    // The stop is not reported as a link error.
    EXPECT_FALSE(prompter.texts().contains("WriteUSB Error!"));
    // The log says what happened; the stopped run counts no chip, and its record holds the chips
    // it was working on as unfinished.
    EXPECT_TRUE(logText().endsWith("\t +  Stopped: the download window was closed during the run!\r\n"
                                   "\t ->  Exit Download!\r\n"));
    // A stopped run counts no chip, so the stored counters are 0.
    EXPECT_EQ(settings.readInt("PreviousSetValue", "SumTotal", -1), 0);
    EXPECT_EQ(settings.readInt("PreviousSetValue", "SumFail", -1), 0);
    const auto records = recordsIn(box.filePath("records"));
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0]["ending"].toString(), "stopped");
    EXPECT_EQ(records[0]["totals"].toObject(), (QJsonObject{{"good", 0}, {"failed", 0}}));
    for (const QJsonValue socket : records[0]["sockets"].toArray())
        EXPECT_EQ(socket["result"].toString(), "unfinished");
}

TEST_F(DownWindowTest, StepLineFollowsTheNextRunAfterOneStoppedByClosing)
{
    ASSERT_TRUE(startSlowProgramRun());
    window->reject();

    // After the stopped run, the new run's step line must end on its own file's bytes.
    window->show();
    load({file("small.bin", 10000)});
    button(DownWindowId::Program)->click();
    // Waits on the gate instead of waitForRun, then flushes events so the last step text has been
    // drawn.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gate.isBusy(); }, 30000));
    QCoreApplication::processEvents();
    EXPECT_EQ(label(DownWindowId::StepLine)->text(), "Write: 10000/10000[byte]");
}

TEST_F(DownWindowTest, ClosingDuringARunAsksFirst)
{
    const QString question = "A run is in progress. Stop it and close?";
    ASSERT_TRUE(startSlowProgramRun());
    // The stop question is answered No: the window stays open and the run goes on, shown by the
    // step line changing.
    prompter.answerNext(Prompter::Answer::No);
    window->close();
    EXPECT_EQ(prompter.texts(), QStringList{question});
    EXPECT_EQ(prompter.shown().first().buttons, Prompter::Buttons::YesNo);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(gate.isBusy()) << "the run goes on";
    const QString step = label(DownWindowId::StepLine)->text();
    ASSERT_TRUE(QTest::qWaitFor([&] { return label(DownWindowId::StepLine)->text() != step; }, 30000));

    prompter.clear();
    window->close(); // answered Yes
    EXPECT_EQ(prompter.texts(), QStringList{question});
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(gate.isBusy());
    EXPECT_TRUE(logText().endsWith("\t +  Stopped: the download window was closed during the run!\r\n"
                                   "\t ->  Exit Download!\r\n"));

    // Without a run the window closes without a question.
    prompter.clear();
    // open() after the close shows the window again with no run.
    open();
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(prompter.shown().isEmpty());
}

// A run that fails on the link after it touched the chips shows every socket failed, in red,
// as the counters count them; a reply that lacks the sockets' status bytes is such a failure.
TEST_F(DownWindowTest, LinkFailuresMidRunShowEverySocketFailed)
{
    // True when all seven socket lines are drawn in the failure red, 255, 0, 0.
    const auto allRed = [this] {
        for (int socket = 0; socket < 7; ++socket)
            if (textColour(label(socketLineId(socket))) != QColor(255, 0, 0))
                return false;
        return true;
    };
    open();
    load({file("fw.bin", 4000)});
    const struct {
        const char *faults;
        const char *message;
    } programCases[] = {
        {R"({"unplugAfter": 40})", "WriteUSB Error!"},
        {R"({"shortReplies": [{"opcode": "0xD4", "size": 2}]})", nullptr},
    };
    // The counters add seven failures for each failed run: 7, then 14.
    int counted = 0;
    for (const auto &c : programCases) {
        SCOPED_TRACE(c.faults);
        // unplugAfter 40 cuts the link mid-run and prompts WriteUSB Error!; a program reply cut to
        // 2 bytes lacks the status bytes and fails as a communication error with no prompt.
        scenario(QByteArray(R"({"faults": )") + c.faults + "}");
        prompter.clear();
        button(DownWindowId::Program)->click();
        waitForRun();
        EXPECT_EQ(socketTexts(), QStringList(7, "Auto Prog  → ERROR!"));
        EXPECT_TRUE(allRed());
        EXPECT_EQ(prompter.texts(), c.message ? QStringList{c.message} : QStringList{});
        counted += 7;
        EXPECT_EQ(label(DownWindowId::Total)->text(), QString::number(counted));
        EXPECT_EQ(label(DownWindowId::Success)->text(), "0");
        EXPECT_EQ(label(DownWindowId::Fail)->text(), QString::number(counted));
        scenario("{}"); // plugged in again
    }

    // Checksums that don't arrive can't vouch for any chip.
    button(DownWindowId::Program)->click();
    waitForRun();
    ASSERT_EQ(socketTexts(), QStringList(7, "Program Complete  → OK!"));
    // The verify end reply needs 30 bytes; cut to 9 it carries no checksums, so every socket fails
    // at Verify Data.
    scenario(R"({"faults": {"shortReplies": [{"opcode": "0xA7", "size": 9}]}})");
    control<QCheckBox>(DownWindowId::CheckSum)->setChecked(true);
    button(DownWindowId::Verify)->click();
    waitForRun();
    EXPECT_EQ(socketTexts(), QStringList(7, "Verify Data  → ERROR!"));
    EXPECT_TRUE(allRed());
    EXPECT_TRUE(logText().endsWith("\t +  COMM Error!\r\n\t ▶ COMM End\r\n\t ->  Exit Download!\r\n"));
}

// With every En box cleared there is nothing to program or verify: refused before the box is
// opened, and the counters stay as they were.
TEST_F(DownWindowTest, RunWithoutAnEnabledFileIsRefused)
{
    open();
    load({file("fw.bin", 100)});
    // Clearing the only row's En leaves no file to download.
    clickCheckBox(list(), 0, CDownWindow::ColEn, false);
    for (DownWindowId id : {DownWindowId::Program, DownWindowId::Verify, DownWindowId::Auto}) {
        prompter.clear();
        button(id)->click();
        EXPECT_EQ(prompter.texts(),
                  QStringList{"No file is enabled for download!\r\n\r\nCheck the En box of the files to download."})
            << int(id);
        EXPECT_FALSE(gate.isBusy());
    }
    EXPECT_TRUE(trace().isEmpty());
    EXPECT_EQ(label(DownWindowId::Total)->text(), "0");
    EXPECT_EQ(socketTexts(), QStringList(7, "Ready"));
    // The refusal leaves the run buttons enabled and no socket text changed.
    EXPECT_TRUE(enabled({DownWindowId::Auto, DownWindowId::Program, DownWindowId::Verify}));
}

// Pipes and devices never reach the list (opening one would block the window); files changed
// after they were listed are programmed and checked with what they hold at the run's start.
TEST_F(DownWindowTest, SpecialFilesAreRefusedAndChangedFilesCheckedAsTheyAre)
{
    const QString fifo = dir.filePath("pipe");
    // A named pipe in the test folder; /dev/zero is a device.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    open();
    load({fifo, "/dev/zero", file("fw.bin", 3000)});
    // Both refused paths are named in one prompt, and only fw.bin is listed.
    EXPECT_EQ(prompter.texts(), QStringList{"Only regular files can be downloaded!\r\n\r\n" + fifo + "\r\n/dev/zero"});
    ASSERT_EQ(list()->rowCount(), 1);
    // A drop is refused the same way.
    emit list()->filesDropped({fifo});
    EXPECT_EQ(list()->rowCount(), 1);

    list()->horizontalHeader()->sectionClicked(CDownWindow::ColChecksum);
    const QString listed = list()->text(0, CDownWindow::ColChecksum);
    // Rewriting fw.bin at 2000 bytes changes its content and so its checksum; fileChecksum
    // computes what it now holds.
    const QString path = file("fw.bin", 2000); // rewritten after it was listed
    QString now;
    ASSERT_TRUE(fileChecksum(path, now, prompter, "Varnel"));
    ASSERT_NE(now, listed);
    prompter.clear();
    control<QCheckBox>(DownWindowId::CheckSum)->setChecked(true);
    button(DownWindowId::Auto)->click(); // Auto: erase, program, verify
    waitForRun();
    EXPECT_EQ(socketTexts(), QStringList(7, "Verify Complete  → OK!"));
    // The run recomputes the list's checksum from the file as it read it at the start.
    EXPECT_EQ(list()->text(0, CDownWindow::ColChecksum), now);
    EXPECT_EQ(label(DownWindowId::Success)->text(), "7");
}

TEST_F(DownWindowTest, RefusedBeforeTheRun)
{
    // A sector size of 0 is refused before anything is sent.
    device.sectorSizeKB = 0;
    open();
    load({file("fw.bin", 100)});
    button(DownWindowId::Program)->click();
    EXPECT_EQ(prompter.texts(), QStringList{"Sector Size of [ORIOLE-128K] is 0!\r\n\r\nCheck the Device Information!"});
    EXPECT_FALSE(gate.isBusy());
    EXPECT_TRUE(trace().isEmpty());

    prompter.clear();
    // With all five options cleared, Auto is refused for lack of options.
    for (const char *key : {"CheckBlank", "CheckProgram", "CheckVerify", "CheckErase", "CheckEraseAll"})
        settings.writeInt("PreviousSetValue", key, 0);
    button(DownWindowId::Auto)->click();
    EXPECT_EQ(prompter.texts(), QStringList{"Auto Option is not set!"});
}

// A device whose sectors are 0 bytes can't run, but its window still lists a record file.
TEST_F(DownWindowTest, RecordFileIsListedForADeviceWithoutSectors)
{
    device.sectorSizeKB = 0;
    open();
    // A HEX file at 0x8100 is still listed, with sector 0, when sectors are 0 bytes.
    load({file("fw.hex", recordfiles::hexFile(0x8100, "abc"))});
    ASSERT_EQ(list()->rowCount(), 1);
    EXPECT_EQ(list()->text(0, CDownWindow::ColSector), "0");
    button(DownWindowId::Program)->click();
    EXPECT_EQ(prompter.texts(), QStringList{"Sector Size of [ORIOLE-128K] is 0!\r\n\r\nCheck the Device Information!"});
    EXPECT_TRUE(trace().isEmpty());
}

namespace {
// 3000 bytes from 0x8100: sector 2 of the 16 KB sectors, not on its start, with a gap at 0x8500.
constexpr uint32_t kImageBase = 0x8100;

QByteArray recordImage()
{
    // Byte i is i * 7 + 1, with 0x40 bytes of 0xFF at offset 0x400, that is 0x8500 to 0x853F.
    QByteArray image(3000, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 7 + 1);
    image.replace(0x400, 0x40, QByteArray(0x40, char(0xFF)));
    return image;
}

// The HEX text leaves the gap out, so only the reading fills it.
QByteArray hexWithGap(const QByteArray &image)
{
    // The first part's end record is cut so both parts read as one file; the second starts at
    // 0x8540, leaving 0x8500 to 0x853F out, so the image compared later holds 0xFF there only
    // through the reading.
    return QByteArray(recordfiles::hexFile(kImageBase, image.first(0x400))).replace(":00000001FF\r\n", "")
           + recordfiles::hexFile(kImageBase + 0x440, image.sliced(0x440));
}
} // namespace

// A record file goes from its lowest address: the list, the chips' checksums and Tallwick agree
// on the image's checksum, and the chips hold what a binary padded from the sector's start puts
// there.
TEST_F(DownWindowTest, HexSrecAndBinOfOneImageProgramTheSameChips)
{
    const QByteArray image = recordImage();
    // The binary is the image after 0x100 bytes of 0xFF, so it starts at 0x8000, sector 2's start,
    // and is 3256 bytes long.
    const QByteArray padded = QByteArray(int(kImageBase - 0x8000), char(0xFF)) + image;
    const QString paths[] = {file("app.hex", hexWithGap(image)),
                             file("app.s37", recordfiles::srecFile(kImageBase, image)), file("app.bin", padded)};
    // Auto runs erase all, program and verify, without sector erase or blank check.
    for (const auto &[key, value] :
         {std::pair{"CheckEraseAll", 1}, {"CheckErase", 0}, {"CheckProgram", 1}, {"CheckVerify", 1}, {"CheckBlank", 0}})
        settings.writeInt("PreviousSetValue", key, value);
    open();
    control<QCheckBox>(DownWindowId::CheckSum)->setChecked(true);
    // After each run the chips must hold 0xFF everywhere except the padded image at 0x8000.
    QByteArray expectedChip(128 * 1024, char(0xFF));
    expectedChip.replace(0x8000, padded.size(), padded);

    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        button(DownWindowId::RemoveAll)->click();
        load({path});
        ASSERT_EQ(list()->rowCount(), 1);
        // Only the binary needs its sector set; the record files take sector 2 from their
        // addresses.
        if (path.endsWith(".bin"))
            setSector(0, "2");
        EXPECT_EQ(list()->text(0, CDownWindow::ColSector), "2");
        button(DownWindowId::Auto)->click();
        waitForRun();
        EXPECT_EQ(socketTexts(), QStringList(7, "Verify Complete  → OK!"));
        // The listed checksum covers the bytes programmed: the image for the record files, the
        // padded binary for the .bin.
        const QByteArray &listed = path.endsWith(".bin") ? padded : image;
        EXPECT_EQ(list()->text(0, CDownWindow::ColChecksum),
                  checksum::text(checksum::update(checksum::kInitial, listed.constData(), size_t(listed.size()))));
        for (const char *socket : {"socket-0.bin", "socket-6.bin"})
            EXPECT_EQ(readFile(box.statePath(socket)), expectedChip) << socket;
    }
    // Length b8 0b is 3000 bytes from 00 81 00 00, 0x8100; b8 0c is 3256 bytes from 0x8000.
    EXPECT_TRUE(trace().contains("TX a5 08 00 81 00 00 b8 0b 00 00")) << "a record file from its lowest address";
    EXPECT_TRUE(trace().contains("TX a5 08 00 80 00 00 b8 0c 00 00")) << "the binary from its sector's start";
}

TEST_F(DownWindowTest, RecordFileRowsArePlacedByTheirAddresses)
{
    open();
    // 0x10010 lies in sector 4 of the 16 KB sectors (0x10000 / 0x4000).
    const QString hex = file("late.hex", recordfiles::hexFile(0x10010, recordImage().first(100)));
    load({file("first.bin", 100)});
    // The file dialog's filters offer firmware, HEX, S-record, bin and all files.
    EXPECT_EQ(files.openFilters.last(), "Firmware files(*.bin *.hex *.ihex *.s19 *.s28 *.s37 *.srec *.mot);;"
                                        "Intel HEX(*.hex *.ihex);;Motorola S-record(*.s19 *.s28 *.s37 *.srec *.mot);;"
                                        "bin 파일(*.bin);;모든파일(*.*)");
    emit list()->filesDropped({hex});
    ASSERT_EQ(list()->rowCount(), 2);
    EXPECT_EQ(list()->text(1, CDownWindow::ColSector), "4");
    // A record file's sector comes from its address, so the cell is read-only and grey; the
    // binary's stays editable.
    EXPECT_FALSE(list()->isEditable(1, CDownWindow::ColSector));
    EXPECT_EQ(list()->textColor(1, CDownWindow::ColSector), QColor(128, 128, 128));
    EXPECT_TRUE(list()->isEditable(0, CDownWindow::ColSector));
    EXPECT_NE(list()->textColor(0, CDownWindow::ColSector), QColor(128, 128, 128));

    setSector(0, "5");
    // Sorting puts late.hex at sector 4 ahead of first.bin at 5, and its cell stays read-only at
    // its new row.
    list()->horizontalHeader()->sectionClicked(CDownWindow::ColSector);
    EXPECT_EQ(list()->text(0, CDownWindow::ColName), "late.hex");
    EXPECT_EQ(list()->text(0, CDownWindow::ColSector), "4");
    EXPECT_FALSE(list()->isEditable(0, CDownWindow::ColSector));
    EXPECT_EQ(list()->textColor(0, CDownWindow::ColSector), QColor(128, 128, 128));
}

TEST_F(DownWindowTest, RecordFilesAreRefusedBeforeAnythingGoesToTheBox)
{
    open();
    // The second record has a bad checksum, so the file is refused on load and never listed.
    const QString broken = file("broken.hex", recordfiles::hexRecord(0, 0, "ab") + ":0100000001FF\r\n");
    load({broken});
    EXPECT_EQ(prompter.texts(), QStringList{"Download File is refused!\r\n\r\n" + broken + ":2: bad checksum"});
    EXPECT_EQ(list()->rowCount(), 0);

    // Listed while sound, broken before the run.
    const QString later = file("later.hex", recordfiles::hexFile(0, "abc"));
    load({later});
    ASSERT_EQ(list()->rowCount(), 1);
    // Rewritten as one data record with no end record after it was listed; Program reads it again
    // and refuses before sending.
    file("later.hex", recordfiles::hexRecord(0, 0, "abc"));
    prompter.clear();
    button(DownWindowId::Program)->click();
    EXPECT_EQ(prompter.texts(), QStringList{"Download File is refused!\r\n\r\n" + later
                                            + ":1: no end record; the file may be cut short"});
    EXPECT_FALSE(gate.isBusy());
    EXPECT_TRUE(trace().isEmpty());
}

TEST_F(DownWindowTest, RecordFilesAreCheckedOnTheirRealRange)
{
    open();
    // Ends at 0x20010 in a 128 KB flash.
    const QString pastEnd = file("past.srec", recordfiles::srecFile(0x1FFF0, QByteArray(0x20, 'x')));
    load({pastEnd});
    // 0x1FFF0 lies in sector 7, the last of eight 16 KB sectors.
    EXPECT_EQ(list()->text(0, CDownWindow::ColSector), "7");
    button(DownWindowId::Program)->click();
    waitForRun();
    // The range check uses the data's real end, 0x1FFF0 + 0x20 = 0x20010, beyond the 0x20000 of
    // 128 KB.
    EXPECT_EQ(prompter.texts().value(0), "Download File runs past the end of the flash!\r\n" + pastEnd
                                             + "\r\n\r\n32 byte from 0x1FFF0 end at 0x20010, "
                                               "Internal Flash Size = 128[KB]");

    // A binary of 20000 bytes from sector 0 ends in sector 1, where the HEX file's data start.
    button(DownWindowId::RemoveAll)->click();
    prompter.clear();
    const QString hex = file("over.hex", recordfiles::hexFile(0x7F00, "abc"));
    // boot.bin from sector 0 ends at byte 20000 (0x4E20), inside sector 1 (0x4000 to 0x7FFF),
    // where the HEX data at 0x7F00 start.
    load({file("boot.bin", 20000), hex});
    button(DownWindowId::Program)->click();
    waitForRun();
    EXPECT_EQ(prompter.texts().value(0), "Download Files overlap!\r\n" + hex
                                             + "\r\n\r\nIts data start in sector 1, where the file before it "
                                               "ends (sector 1).");
    // The refused runs counted nothing.
    EXPECT_EQ(label(DownWindowId::Total)->text(), "0");
}

// Another program loaded other firmware while the window stayed open: each operation asks the
// box first and goes no further, and its record names what the window was opened for.
TEST_F(DownWindowTest, OperationsRefuseABoxThatNowRunsOtherFirmware)
{
    open();
    load({file("fw.bin", 4000)});
    // A fresh box state, then firmware version 0x0103 for the same device 5 in place of the
    // checked 1.02.
    box.useNewState();
    scenario(R"({"latencyUs": 0, "firmware": {"device": 5, "version": "0x0103"}})");
    for (DownWindowId operation : {DownWindowId::BlankCheck, DownWindowId::Program}) {
        prompter.clear();
        const qsizetype before = requests().size();
        button(operation)->click();
        waitForRun();
        // Only the f0 00 request that asks the box is sent.
        EXPECT_EQ(requests().mid(before), QStringList{"f0 00"});
        EXPECT_EQ(prompter.texts(), QStringList{"The box runs other firmware than when it was checked!\r\n\r\n"
                                                "Now: device 0x0005 version 1.03\r\n"
                                                "Checked: ORIOLE-128K (0x0005) version 1.02\r\n\r\n"
                                                "Nothing else was sent to the box. Check it again with RUN before "
                                                "the next operation."});
        EXPECT_EQ(socketTexts(), QStringList(7, "Ready"));
        EXPECT_TRUE(enabled({DownWindowId::Program, DownWindowId::BlankCheck}));
    }
    const auto records = recordsIn(box.filePath("records"));
    ASSERT_EQ(records.size(), 2);
    // Both refused operations left a record naming the box the window was opened for, marked as
    // simulated.
    for (const QJsonObject &record : records) {
        EXPECT_EQ(record["ending"].toString(), "refused");
        EXPECT_EQ(record["box"].toObject(), (QJsonObject{{"serial", QJsonValue()},
                                                         {"number", 5},
                                                         {"name", "ORIOLE-128K"},
                                                         {"version", "1.02"},
                                                         {"simulated", true}}));
    }
    EXPECT_EQ(label(DownWindowId::Total)->text(), "0");
}

// Each socket counts its chips as the counters do, is marked while 3 of its last 5 chips
// failed, keeps its counts across a reopen and starts again at Reset.
TEST_F(DownWindowTest, SocketYieldCountsMarksAndIsKeptWithTheCounters)
{
    const QByteArray faulty =
        R"({"faults": {"socketFaults": [{"socket": 3, "operation": "program", "address": 100}]}})";
    // One Program run of the loaded file, waited to its end.
    const auto program = [this] {
        button(DownWindowId::Program)->click();
        waitForRun();
    };
    scenario(faulty);
    open();
    EXPECT_EQ(label(socketYieldId(3))->text(), "0 good, 0 failed");
    load({file("fw.bin", 4000)});
    program();
    program();
    EXPECT_EQ(label(socketYieldId(3))->text(), "0 good, 2 failed") << "two of five are no pattern yet";
    // The third failure makes 3 of the last 5 and marks the socket in 192, 0, 0.
    program();
    QLabel *pack3 = label(socketYieldId(3));
    EXPECT_EQ(pack3->text(), "⚠ check socket: 0 good, 3 failed");
    EXPECT_EQ(textColour(pack3), QColor(192, 0, 0));
    EXPECT_TRUE(showsWholeText(pack3));
    EXPECT_EQ(accessibleText(pack3, QAccessible::Name), pack3->text());
    // The yield line's description is its socket's caption followed by " yield".
    EXPECT_EQ(accessibleText(pack3, QAccessible::Description), "PACK-3 yield");
    EXPECT_EQ(label(DownWindowId::Pack3)->toolTip(),
              "PACK-3: 0 good, 3 failed since Reset\n3 of its last 5 chips failed: check the socket, not the chips.");
    // A good socket counts its chips without the mark.
    EXPECT_EQ(label(socketYieldId(2))->text(), "3 good, 0 failed");
    EXPECT_NE(textColour(label(socketYieldId(2))), QColor(192, 0, 0));

    control<QCheckBox>(DownWindowId::CheckSum)->setChecked(true);
    button(DownWindowId::Verify)->click();
    waitForRun();
    EXPECT_EQ(label(socketYieldId(2))->text(), "3 good, 0 failed") << "a Verify run counts nothing";

    window->reject();
    scenario("{}");
    // Reopening reads the counts back from the settings.
    open();
    EXPECT_EQ(label(socketYieldId(3))->text(), "⚠ check socket: 0 good, 3 failed");
    EXPECT_EQ(label(socketYieldId(0))->text(), "3 good, 0 failed");
    load({file("fw.bin", 4000)});
    program();
    program();
    EXPECT_EQ(label(socketYieldId(3))->text(), "⚠ check socket: 2 good, 3 failed") << "still 3 of the last 5";
    program();
    // After this sixth chip the last five read failed, failed, good, good, good: only 2 of 5
    // failed, so the mark goes.
    EXPECT_EQ(label(socketYieldId(3))->text(), "3 good, 3 failed");
    EXPECT_NE(textColour(label(socketYieldId(3))), QColor(192, 0, 0));

    scenario(faulty);
    program();
    program();
    program();
    ASSERT_TRUE(label(socketYieldId(3))->text().startsWith("⚠"));
    // Reset zeroes every socket's counts and stores 0, so the reopened window shows no mark.
    button(DownWindowId::Reset)->click();
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(label(socketYieldId(i))->text(), "0 good, 0 failed") << i;
    window->reject();
    open();
    EXPECT_EQ(label(socketYieldId(3))->text(), "0 good, 0 failed");
    EXPECT_EQ(settings.readInt("PreviousSetValue", "Socket3Fail", -1), 0);
}

namespace {
// The last record of the simulated box's records folder.
QJsonObject lastRecord(const SimulatedBoxEnvironment &box)
{
    // Expects exactly one day file; otherwise, or if it can't be opened, an empty object, which
    // fails the checks that read it.
    const QStringList days = QDir(box.filePath("records")).entryList({"*.jsonl"}, QDir::Files);
    if (days.size() != 1)
        return {};
    QFile records(box.filePath("records/" + days[0]));
    if (!records.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = records.readAll().trimmed().split('\n');
    // The file's last line is the newest record.
    return QJsonDocument::fromJson(lines.last()).object();
}
} // namespace

// A verify failing on the MASTER names the chunk in its line, the log and the record, and the
// chunk read back tells the first byte unlike the file and what its bits suggest.
TEST_F(DownWindowTest, MasterVerifyFailureIsReadBackAndExplained)
{
    // The MASTER leaves byte 0x64 unprogrammed; the file holds 0xB4 there.
    scenario(R"({"faults": {"socketFaults": [{"socket": 0, "operation": "program", "address": 100}]}})");
    // File byte 0x64 of a 4000-byte file is 100 × 13 + 4000 = 5300, 0xB4 as a byte.
    open();
    load({file("fw.bin", 4000)});
    button(DownWindowId::Program)->click();
    waitForRun();
    ASSERT_TRUE(label(DownWindowId::Master)->text().startsWith("Auto Prog"));
    prompter.clear();
    const qsizetype logBefore = logText().size();

    button(DownWindowId::Verify)->click();
    waitForRun();
    // Verify works in chunks of 62 from 0, so byte 0x64 falls in 0x3E to 0x7B; the other sockets
    // still verify.
    EXPECT_EQ(label(DownWindowId::Master)->text(), "Verify Data 0003E~0007B  → ERROR!");
    EXPECT_TRUE(showsWholeText(label(DownWindowId::Master)));
    EXPECT_EQ(label(DownWindowId::Pack1)->text(), "Verify Complete  → OK!");
    // 0xFF against 0xB4: the chip holds 1 bits where the file has 0, as if never programmed.
    const QString explained = "MASTER Verify Error at 0x00064: expected 0xB4, read 0xFF - holds bits the file clears "
                              "(not programmed?)";
    EXPECT_EQ(prompter.texts().last(), explained);
    const QByteArray log = logText().mid(logBefore);
    EXPECT_TRUE(log.contains("\t +  MASTER Verify Error! Address = 0x0003E ~ 0x0007B\r\n"));
    EXPECT_TRUE(log.contains("\t\tRead Address = 0x003E\r\n\t\tRead Length = 62\r\n"));
    EXPECT_TRUE(log.endsWith("☞ " + explained.toUtf8() + "\r\n"));
    // The failed chunk is read back with a4: start 0x3E, length 62.
    EXPECT_TRUE(trace().contains("TX a4 08 3e 00 00 00 3e 00 00 00")) << "the chunk read with Read Data";

    const QJsonObject master = lastRecord(box)["sockets"][0].toObject();
    EXPECT_EQ(master["failedStep"].toString(), "Verify Data");
    EXPECT_EQ(master["range"].toArray(), (QJsonArray{"0000003E", "0000007B"}));
    EXPECT_EQ(master["readBack"].toString(), "differs");
    EXPECT_EQ(master["firstDifference"].toObject(),
              (QJsonObject{{"address", "00000064"},
                           {"expected", "B4"},
                           {"read", "FF"},
                           {"verdict", "holds bits the file clears (not programmed?)"}}));
    // Only the failed socket's record carries a read-back.
    EXPECT_FALSE(lastRecord(box)["sockets"][1].toObject().contains("readBack"));
}

// A chip that refuses the verify while holding the file's bytes is told so, not blamed on a byte.
TEST_F(DownWindowTest, MasterVerifyRefusalReadsBackAsTheFile)
{
    open();
    load({file("fw.bin", 4000)});
    button(DownWindowId::Program)->click();
    waitForRun();
    // Socket 0 now refuses the verify at byte 3999 although it holds the file.
    scenario(R"({"faults": {"socketFaults": [{"socket": 0, "operation": "verify", "address": 3999}]}})");
    button(DownWindowId::Verify)->click();
    waitForRun();
    // 64 whole chunks of 62 end at 3967; the last 32 bytes go alone.
    EXPECT_EQ(label(DownWindowId::Master)->text(), "Verify Data 00F80~00F9F  → ERROR!");
    const QString explained =
        "MASTER Verify Error in 00F80~00F9F: reads back as the file (the chip refused the verify)";
    EXPECT_EQ(prompter.texts().last(), explained);
    EXPECT_TRUE(logText().endsWith("☞ " + explained.toUtf8() + "\r\n"));
    const QJsonObject master = lastRecord(box)["sockets"][0].toObject();
    // The read-back matches the file, so no first difference is named.
    EXPECT_EQ(master["readBack"].toString(), "as file");
    EXPECT_FALSE(master.contains("firstDifference"));
    EXPECT_EQ(master["range"].toArray(), (QJsonArray{"00000F80", "00000F9F"}));
}
