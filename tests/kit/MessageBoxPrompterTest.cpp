/*
 * Checks that pressing Enter in the box shown by MessageBoxPrompter::show gives Yes for a Yes/No
 * question and Ok for Ok/Cancel. A zero-delay timer queued before each show() runs inside the
 * box's modal loop, finds the active QMessageBox and presses Return, so the answer comes from the
 * box's default button.
 */
#include "kit/MessageBoxPrompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(MessageBoxPrompter, EnterAnswersYesToAQuestionAndOkToOkCancel)
{
    MessageBoxPrompter prompter;
    struct Case {
        Prompter::Buttons buttons;
        Prompter::Answer answer;
    } cases[] = {{Prompter::Buttons::YesNo, Prompter::Answer::Yes},
                 {Prompter::Buttons::OkCancel, Prompter::Answer::Ok}};
    for (const Case &c : cases) {
        QTimer::singleShot(0, [] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            QTest::keyClick(box, Qt::Key_Return);
            // A box without a default button ignores Enter; it must not stay open.
            if (box->isVisible())
                box->reject();
        });
        EXPECT_EQ(prompter.show("Continue?", "Varnel", c.buttons, Prompter::Icon::Question), c.answer);
    }
}

} // namespace
