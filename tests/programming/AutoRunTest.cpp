#include "programming/ui/CAutoRunSelect.h"
#include "tests/support/Readable.h"
#include "kit/ReportList.h"
#include "tests/programming/SimulatedWindowFixture.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

class AutoRunTest : public SimulatedWindowFixture {
protected:
    QStringList counters()
    {
        return {control<QLabel>(1036)->text(), control<QLabel>(1037)->text(), control<QLabel>(1038)->text()};
    }
    void noOptions()
    {
        for (const char *key : {"CheckBlank", "CheckProgram", "CheckVerify", "CheckErase", "CheckEraseAll"})
            settings.writeInt("PreviousSetValue", key, 0);
    }
    // How many requests of each opcode were sent.
    int sentCount(const QString &opcode)
    {
        return int(requests().filter(QRegularExpression("^" + opcode + " ")).size());
    }
};

TEST_F(AutoRunTest, SelectDialogReadsDefaultsKeepsErasePairExclusiveAndStoresOnOk)
{
    CAutoRunSelect dialog(settings);
    auto box = [&](int id) { return dialog.findChild<QCheckBox *>(QString::number(id)); };
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Auto Run Select");
    // Erase All, Erase, Blank Check, Program, Verify with no settings at all.
    EXPECT_EQ((std::vector<bool>{box(1059)->isChecked(), box(1042)->isChecked(), box(1039)->isChecked(),
                                 box(1040)->isChecked(), box(1041)->isChecked()}),
              (std::vector<bool>{false, true, false, true, true}));

    box(1059)->click();
    EXPECT_TRUE(box(1059)->isChecked());
    EXPECT_FALSE(box(1042)->isChecked());
    box(1042)->click();
    EXPECT_TRUE(box(1042)->isChecked());
    EXPECT_FALSE(box(1059)->isChecked());

    box(1041)->click();
    dialog.reject();
    EXPECT_EQ(settings.readInt("PreviousSetValue", "CheckVerify", -1), -1) << "a cancelled dialog stores nothing";

    dialog.show();
    EXPECT_TRUE(box(1041)->isChecked()) << "reopening reads the settings again";
    box(1059)->click();
    box(1041)->click();
    dialog.findChild<QPushButton *>("1")->click();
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
    auto box = [&](int id) { return dialog.findChild<QCheckBox *>(QString::number(id)); };
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(fitsOperatorScreen(&dialog));
    box(1059)->setFocus();
    QTest::keyClick(box(1059), Qt::Key_Space);
    EXPECT_TRUE(box(1059)->isChecked());
    EXPECT_FALSE(box(1042)->isChecked());

    QAccessibleActionInterface *actions = QAccessible::queryAccessibleInterface(box(1042))->actionInterface();
    ASSERT_NE(actions, nullptr);
    actions->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(box(1042)->isChecked());
    EXPECT_FALSE(box(1059)->isChecked());
    actions->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(box(1042)->isChecked());
    EXPECT_FALSE(box(1059)->isChecked()) << "clearing one never sets the other";
}

TEST_F(AutoRunTest, EnterWithNoSettingsErasesProgramsAndVerifies)
{
    open();
    files.nextOpen = {file("a.bin", QByteArray(100, 'a'))};
    button(1011)->click();
    QTest::keyClick(button(1011), Qt::Key_Return);
    waitForRun();
    EXPECT_GT(sentCount("c1"), 0);
    EXPECT_GT(sentCount("d3"), 0);
    EXPECT_GT(sentCount("a5"), 0);
    EXPECT_EQ(sentCount("a9"), 0);
    EXPECT_EQ(counters(), (QStringList{"7", "7", "0"}));
    EXPECT_TRUE(control<QLabel>(1021)->text().endsWith("  → OK!")) << control<QLabel>(1021)->text().toStdString();
}

TEST_F(AutoRunTest, KeysOfTheWindow)
{
    noOptions();
    open();
    // An edit ends when the focus leaves it, which needs an active window.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // No file: Auto is disabled and Space does nothing; Esc never closes the window.
    QTest::keyClick(button(1011), Qt::Key_Space);
    QTest::keyClick(button(1011), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_TRUE(requests().isEmpty());

    files.nextOpen = {file("a.bin", "abc")};
    button(1011)->click();
    QTest::keyClick(button(1011), Qt::Key_Return);
    EXPECT_EQ(prompter.texts(), QStringList{"Auto Option is not set!"});
    EXPECT_EQ(window->focusWidget(), button(1013));

    // Space while a start sector is being edited ends the edit, then asks for the Auto run.
    prompter.clear();
    auto *list = control<ReportList>(1010);
    const QModelIndex cell = list->model()->index(0, CDownWindow::ColSector);
    list->setCurrentIndex(cell);
    list->edit(cell);
    auto *editor = list->viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "5");
    QTest::keyClick(editor, Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_EQ(list->text(0, CDownWindow::ColSector), "5");
    EXPECT_EQ(prompter.texts(), QStringList{"Auto Option is not set!"});
    EXPECT_TRUE(requests().isEmpty());
}

TEST_F(AutoRunTest, ResetIsKeptOverReopening)
{
    settings.writeInt("PreviousSetValue", "SumTotal", 14);
    settings.writeInt("PreviousSetValue", "SumSuccess", 12);
    settings.writeInt("PreviousSetValue", "SumFail", 2);
    open();
    EXPECT_EQ(counters(), (QStringList{"14", "12", "2"}));
    button(1040)->click();
    window->reject();
    window->show();
    EXPECT_EQ(counters(), (QStringList{"0", "0", "0"}));
}

TEST_F(AutoRunTest, EraseAllAsksThenErasesEverySectorWithoutCounting)
{
    settings.writeInt("PreviousSetValue", "SumTotal", 5);
    open();
    prompter.answerNext(Prompter::Answer::No);
    button(1032)->click();
    EXPECT_EQ(prompter.texts(), QStringList{"Internal Flash Memory will be erased all. Continue?"});
    EXPECT_FALSE(gate.isBusy());
    EXPECT_TRUE(requests().isEmpty());

    prompter.clear();
    button(1032)->click();
    EXPECT_FALSE(button(1032)->isEnabled());
    EXPECT_FALSE(button(1029)->isEnabled());
    waitForRun();
    const QStringList shown = prompter.texts();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[1].startsWith("Erase All Complete!\r\nErase All Time ")) << shown[1].toStdString();
    // ORIOLE-128K: eight sectors of 16 KB.
    const QStringList erased = requests().filter(QRegularExpression("^c1 "));
    ASSERT_EQ(erased.size(), 8);
    EXPECT_EQ(erased.last(), "c1 04 00 c0 01 00");
    for (int id = 1015; id <= 1021; ++id)
        EXPECT_EQ(control<QLabel>(id)->text(), "Flash Erase All Complete  → OK!");
    EXPECT_EQ(counters(), (QStringList{"5", "0", "0"}));
    EXPECT_TRUE(button(1032)->isEnabled());
    EXPECT_TRUE(button(1029)->isEnabled());
    EXPECT_FALSE(button(1030)->isEnabled()) << "no files, so Program stays off";
    EXPECT_TRUE(logText().endsWith("\t ->  Exit Download!\r\n"));
}
