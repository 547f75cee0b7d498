/*
 * Drives the download window and its Auto Run Select dialog against a simulated box, checking
 * which options the dialog reads and stores, which requests each key or button sends, and what the
 * counters show afterwards. A test writes settings before open(), queues the paths Load Files will
 * receive in files.nextOpen, then reads requests(), prompter.texts() and the labels after
 * waitForRun(). Requests are matched by their leading two-digit opcode: the focused-button test
 * pairs c1 with no button of its own, d3 with Program, a5 with Verify and a9 with Blank Check, and
 * the Erase All test counts c1 requests as sector erases.
 */
#include "programming/ui/CAutoRunSelect.h"
#include "programming/ui/AutoRunSelectIds.h"
#include "programming/ui/ReadMasterDlgIds.h"
#include "tests/support/KeyboardFocus.h"
#include "tests/support/Readable.h"
#include "kit/ReportList.h"
#include "tests/programming/SimulatedWindowFixture.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>

// Adds counter, option and request helpers to the shared simulated window; the control helpers
// read the window built by open() through its DownWindowId values.
class AutoRunTest : public SimulatedWindowFixture {
protected:
    // Total, Success and Fail label texts in that order, so a whole counter state compares as one
    // list, e.g. {"7", "7", "0"} after seven good chips.
    QStringList counters()
    {
        return {control<QLabel>(DownWindowId::Total)->text(), control<QLabel>(DownWindowId::Success)->text(),
                control<QLabel>(DownWindowId::Fail)->text()};
    }
    // Stores 0 for all five Auto options, so Auto has nothing to run and answers with "Auto Option
    // is not set!" instead of sending requests.
    void noOptions()
    {
        for (const char *key : {"CheckBlank", "CheckProgram", "CheckVerify", "CheckErase", "CheckEraseAll"})
            settings.writeInt("PreviousSetValue", key, 0);
    }
    // How many requests of each opcode were sent.
    int sentCount(const QString &opcode)
    {
        // The opcode is anchored at the start and followed by a space, so "a5" never matches those
        // digits inside another request's data bytes; the opcode text goes into the pattern
        // unescaped.
        return int(requests().filter(QRegularExpression("^" + opcode + " ")).size());
    }
    // The window as the operator has it: active, so that Tab moves the focus.
    void openActive()
    {
        open();
        // ASSERT_TRUE inside a helper returns only from the helper, so a failed activation is
        // reported while the calling test goes on.
        ASSERT_TRUE(activate(window.get()));
    }
    ReportList *list() { return control<ReportList>(DownWindowId::List); }
};

// With no settings the dialog falls back to Erase, Program and Verify; readInt's -1 default later
// tells a key never written from one stored as 0.
TEST_F(AutoRunTest, SelectDialogReadsDefaultsKeepsErasePairExclusiveAndStoresOnOk)
{
    CAutoRunSelect dialog(settings);
    auto box = [&](AutoRunSelectId id) { return findControl<QCheckBox>(&dialog, id); };
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Auto Run Select");
    // Erase All, Erase, Blank Check, Program, Verify with no settings at all.
    EXPECT_EQ(
        (std::vector<bool>{box(AutoRunSelectId::EraseAll)->isChecked(), box(AutoRunSelectId::Erase)->isChecked(),
                           box(AutoRunSelectId::BlankCheck)->isChecked(), box(AutoRunSelectId::Program)->isChecked(),
                           box(AutoRunSelectId::Verify)->isChecked()}),
        (std::vector<bool>{false, true, false, true, true}));

    // Checking Erase All clears Erase and checking Erase clears Erase All, so at most one of the
    // two is set at a time.
    box(AutoRunSelectId::EraseAll)->click();
    EXPECT_TRUE(box(AutoRunSelectId::EraseAll)->isChecked());
    EXPECT_FALSE(box(AutoRunSelectId::Erase)->isChecked());
    box(AutoRunSelectId::Erase)->click();
    EXPECT_TRUE(box(AutoRunSelectId::Erase)->isChecked());
    EXPECT_FALSE(box(AutoRunSelectId::EraseAll)->isChecked());

    box(AutoRunSelectId::Verify)->click();
    // Verify was cleared just before the cancel; its key stays unwritten, which the -1 default
    // shows.
    dialog.reject();
    EXPECT_EQ(settings.readInt("PreviousSetValue", "CheckVerify", -1), -1) << "a cancelled dialog stores nothing";

    dialog.show();
    // Verify reads true again because nothing was stored, so the dialog shows its default rather
    // than the box cleared before the cancel.
    EXPECT_TRUE(box(AutoRunSelectId::Verify)->isChecked()) << "reopening reads the settings again";
    // Erase All on clears Erase, and Verify goes off, so the table below expects Erase All 1,
    // Erase 0, Blank 0 (never touched), Program 1 and Verify 0.
    box(AutoRunSelectId::EraseAll)->click();
    box(AutoRunSelectId::Verify)->click();
    findControl<QPushButton>(&dialog, AutoRunSelectId::Ok)->click();
    const struct {
        const char *key;
        int value;
    } stored[] = {{"CheckEraseAll", 1}, {"CheckErase", 0}, {"CheckBlank", 0}, {"CheckProgram", 1}, {"CheckVerify", 0}};
    for (const auto &s : stored)
        EXPECT_EQ(settings.readInt("PreviousSetValue", s.key, -1), s.value) << s.key;
}

// The exclusion follows every way a box is checked: the keyboard, and a screen reader's toggle.
TEST_F(AutoRunTest, ErasePairStaysExclusiveFromTheKeyboardAndAssistiveTechnology)
{
    CAutoRunSelect dialog(settings);
    auto box = [&](AutoRunSelectId id) { return findControl<QCheckBox>(&dialog, id); };
    dialog.show();
    // Key input needs the dialog on screen; fitsOperatorScreen then checks the dialog fits as
    // shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(fitsOperatorScreen(&dialog));
    box(AutoRunSelectId::EraseAll)->setFocus();
    // Space from the keyboard goes through the same exclusion as a mouse click.
    QTest::keyClick(box(AutoRunSelectId::EraseAll), Qt::Key_Space);
    EXPECT_TRUE(box(AutoRunSelectId::EraseAll)->isChecked());
    EXPECT_FALSE(box(AutoRunSelectId::Erase)->isChecked());

    // The toggle action comes from the accessibility interface, the path a screen reader uses; the
    // test stops if the checkbox offers no action interface.
    QAccessibleActionInterface *actions =
        QAccessible::queryAccessibleInterface(box(AutoRunSelectId::Erase))->actionInterface();
    ASSERT_NE(actions, nullptr);
    actions->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(box(AutoRunSelectId::Erase)->isChecked());
    EXPECT_FALSE(box(AutoRunSelectId::EraseAll)->isChecked());
    // A second toggle clears Erase while Erase All stays off, so the exclusion acts only when a
    // box becomes checked.
    actions->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(box(AutoRunSelectId::Erase)->isChecked());
    EXPECT_FALSE(box(AutoRunSelectId::EraseAll)->isChecked()) << "clearing one never sets the other";
}

TEST_F(AutoRunTest, EnterWithNoSettingsErasesProgramsAndVerifies)
{
    open();
    files.nextOpen = {file("a.bin", QByteArray(100, 'a'))};
    button(DownWindowId::LoadFiles)->click();
    // Return in the list starts the Auto run with the dialog's defaults: sector erase (c1),
    // program (d3) and verify (a5), but no blank check (a9), which is off by default.
    QTest::keyClick(list(), Qt::Key_Return);
    waitForRun();
    EXPECT_GT(sentCount("c1"), 0);
    EXPECT_GT(sentCount("d3"), 0);
    EXPECT_GT(sentCount("a5"), 0);
    EXPECT_EQ(sentCount("a9"), 0);
    // Seven sockets, all good, give Total 7, Success 7, Fail 0; Pack6 is the last socket's line.
    EXPECT_EQ(counters(), (QStringList{"7", "7", "0"}));
    EXPECT_TRUE(control<QLabel>(DownWindowId::Pack6)->text().endsWith("  → OK!"))
        << control<QLabel>(DownWindowId::Pack6)->text().toStdString();
}

TEST_F(AutoRunTest, KeysOfTheWindow)
{
    // With every option cleared, a Return with a file loaded prompts instead of running.
    noOptions();
    // An edit ends when the focus leaves it, which needs an active window.
    openActive();
    // No file: Auto is disabled and Space in the list does nothing; Esc never closes the window.
    QTest::keyClick(list(), Qt::Key_Space);
    // Esc goes to the list; the window stays visible and nothing is prompted or sent.
    QTest::keyClick(list(), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_TRUE(requests().isEmpty());

    files.nextOpen = {file("a.bin", "abc")};
    button(DownWindowId::LoadFiles)->click();
    QTest::keyClick(list(), Qt::Key_Return);
    // With a file but no option, Return asks for the options and moves the focus to the Auto
    // button.
    EXPECT_EQ(prompter.texts(), QStringList{"Auto Option is not set!"});
    EXPECT_EQ(window->focusWidget(), button(DownWindowId::Auto));

    // Space while a start sector is being edited ends the edit, then asks for the Auto run.
    prompter.clear();
    const QModelIndex cell = list()->model()->index(0, CDownWindow::ColSector);
    list()->setCurrentIndex(cell);
    // Opens the cell's line-edit delegate; findChild on the viewport then finds that editor.
    list()->edit(cell);
    auto *editor = list()->viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "5");
    // Space inside the editor both ends the edit and acts as the window's Auto key; processEvents
    // lets the committed value reach the model before the cell is read.
    QTest::keyClick(editor, Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_EQ(list()->text(0, CDownWindow::ColSector), "5");
    EXPECT_EQ(prompter.texts(), QStringList{"Auto Option is not set!"});
    EXPECT_TRUE(requests().isEmpty());
}

// Enter or Space on a button Tab brought the focus to presses that button, never Auto behind it;
// the focus is on that button again once its run has ended.
TEST_F(AutoRunTest, AFocusedButtonTakesItsOwnEnterAndSpace)
{
    // SumTotal 5 makes the later total of 12 show that only the Program run added its seven chips.
    settings.writeInt("PreviousSetValue", "SumTotal", 5);
    openActive();
    files.nextOpen = {file("a.bin", QByteArray(100, 'a'))};
    button(DownWindowId::LoadFiles)->click();

    // Each row names the button Tab reaches, the key pressed on it, a pattern its requests must
    // match and one they must not, so a key that also started Auto would send c1 and fail the row.
    const struct {
        DownWindowId button;
        Qt::Key key;
        const char *sent;
        const char *notSent;
    } runs[] = {
        {DownWindowId::BlankCheck, Qt::Key_Space, "^a9 ", "^(c1|d3|a5) "},
        {DownWindowId::Verify, Qt::Key_Return, "^a5 ", "^(c1|d3|a9) "},
        {DownWindowId::Program, Qt::Key_Enter, "^d3 ", "^(c1|a5|a9) "},
    };
    for (const auto &run : runs) {
        SCOPED_TRACE(button(run.button)->text().toStdString());
        // Only requests sent after this point belong to this row's run.
        const qsizetype before = requests().size();
        ASSERT_TRUE(tabTo(button(run.button)));
        pressKey(run.key);
        waitForRun();
        const QStringList sent = requests().mid(before);
        EXPECT_FALSE(sent.filter(QRegularExpression(run.sent)).isEmpty());
        EXPECT_TRUE(sent.filter(QRegularExpression(run.notSent)).isEmpty()) << sent.join('\n').toStdString();
        // After the run the focus is back on the button that started it.
        EXPECT_EQ(QApplication::focusWidget(), button(run.button));
    }
    // 5 + 7 from Program gives 12 total and 7 good; Blank Check and Verify add nothing.
    EXPECT_EQ(counters(), (QStringList{"12", "7", "0"})) << "only Program counts";
    ASSERT_TRUE(tabTo(button(DownWindowId::Reset)));
    pressKey(Qt::Key_Return);
    EXPECT_EQ(counters(), (QStringList{"0", "0", "0"}));

    // CheckSum toggles with either key.
    const qsizetype sent = requests().size();
    auto *checksum = control<QCheckBox>(DownWindowId::CheckSum);
    ASSERT_TRUE(tabTo(checksum));
    pressKey(Qt::Key_Space);
    EXPECT_TRUE(checksum->isChecked());
    // Return toggles the focused checkbox back off, the same as Space.
    pressKey(Qt::Key_Return);
    EXPECT_FALSE(checksum->isChecked());

    // Read Master opens its dialog, which a timer closes.
    QStringList opened;
    // The Read Master dialog runs modally, so pressKey does not return until it closes; this timer
    // polls every 5 ms for a modal widget other than the window, notes its object name and rejects
    // it.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != window.get()) {
            opened << modal->objectName();
            static_cast<QDialog *>(modal)->reject();
        }
    });
    closer.start(5);
    ASSERT_TRUE(tabTo(button(DownWindowId::ReadMaster)));
    pressKey(Qt::Key_Space);
    EXPECT_EQ(opened, QStringList{controlName(ReadMasterDlgId::Dialog)});
    // Opening and cancelling Read Master sends nothing and leaves the counters at zero.
    EXPECT_EQ(requests().size(), sent);
    EXPECT_EQ(counters(), (QStringList{"0", "0", "0"}));
}

// With no file Tab still goes round the controls and Load Files takes its Space; in the list Tab
// moves on to the next control rather than from cell to cell.
TEST_F(AutoRunTest, TabReachesTheButtonsWithoutFilesAndLeavesTheList)
{
    openActive();
    // Tab reaches Erase All and Load Files while the file-dependent buttons are still disabled.
    ASSERT_TRUE(tabTo(button(DownWindowId::EraseAll)));
    ASSERT_TRUE(tabTo(button(DownWindowId::LoadFiles)));
    files.nextOpen = {file("a.bin", "abc"), file("b.bin", "def")};
    pressKey(Qt::Key_Space);
    EXPECT_EQ(list()->rowCount(), 2);

    ASSERT_TRUE(tabTo(list()));
    // Tab inside the list leaves it instead of moving between cells.
    pressKey(Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), list());
    EXPECT_TRUE(requests().isEmpty());
}

TEST_F(AutoRunTest, ResetIsKeptOverReopening)
{
    settings.writeInt("PreviousSetValue", "SumTotal", 14);
    settings.writeInt("PreviousSetValue", "SumSuccess", 12);
    settings.writeInt("PreviousSetValue", "SumFail", 2);
    open();
    EXPECT_EQ(counters(), (QStringList{"14", "12", "2"}));
    // Reset zeroes the counters so that reject and show read zeros rather than the 14, 12, 2
    // stored before.
    button(DownWindowId::Reset)->click();
    window->reject();
    window->show();
    EXPECT_EQ(counters(), (QStringList{"0", "0", "0"}));
}

TEST_F(AutoRunTest, EraseAllAsksThenErasesEverySectorWithoutCounting)
{
    settings.writeInt("PreviousSetValue", "SumTotal", 5);
    open();
    // The first confirmation is answered No: nothing is sent and the gate stays free.
    prompter.answerNext(Prompter::Answer::No);
    button(DownWindowId::EraseAll)->click();
    EXPECT_EQ(prompter.texts(), QStringList{"Internal Flash Memory will be erased all. Continue?"});
    EXPECT_FALSE(gate.isBusy());
    EXPECT_TRUE(requests().isEmpty());

    prompter.clear();
    button(DownWindowId::EraseAll)->click();
    // During the run both Erase All and Blank Check are disabled.
    EXPECT_FALSE(button(DownWindowId::EraseAll)->isEnabled());
    EXPECT_FALSE(button(DownWindowId::BlankCheck)->isEnabled());
    waitForRun();
    const QStringList shown = prompter.texts();
    // Two prompts: the confirmation and the completion with its time.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[1].startsWith("Erase All Complete!\r\nErase All Time ")) << shown[1].toStdString();
    // ORIOLE-128K: eight sectors of 16 KB.
    const QStringList erased = requests().filter(QRegularExpression("^c1 "));
    ASSERT_EQ(erased.size(), 8);
    // Each c1 carries a length of 4 and a little-endian address; 00 c0 01 00 is 0x1C000, the
    // eighth 16 KB sector's start (7 × 0x4000).
    EXPECT_EQ(erased.last(), "c1 04 00 c0 01 00");
    for (int socket = 0; socket < 7; ++socket)
        EXPECT_EQ(control<QLabel>(socketLineId(socket))->text(), "Flash Erase All Complete  → OK!");
    // Erase All leaves the counters at 5, 0, 0: it counts no chip.
    EXPECT_EQ(counters(), (QStringList{"5", "0", "0"}));
    EXPECT_TRUE(button(DownWindowId::EraseAll)->isEnabled());
    EXPECT_TRUE(button(DownWindowId::BlankCheck)->isEnabled());
    EXPECT_FALSE(button(DownWindowId::Program)->isEnabled()) << "no files, so Program stays off";
    EXPECT_TRUE(logText().endsWith("\t ->  Exit Download!\r\n"));
}
