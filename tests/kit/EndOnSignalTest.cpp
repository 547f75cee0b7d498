#include "kit/EndOnSignal.h"

#include <QCloseEvent>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// A window whose close box asks before it stops its run, answered No: it stays.
class AskingWindow : public QDialog {
public:
    using QDialog::QDialog;
    int asked = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++asked;
        event->ignore();
    }
};

// A main window that counts the closes that reach it.
class ClosingWindow : public QDialog {
public:
    int closed = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++closed;
        QDialog::closeEvent(event);
    }
};

TEST(EndOnSignal, TerminationDismissesARunningWindowWithoutItsQuestion)
{
    QDialog main;
    main.show();
    endOnTerminationSignal(main);
    AskingWindow running(&main);
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    // Ends the wait should the window never go.
    QTimer::singleShot(5000, &running, [&running] { running.done(QDialog::Accepted); });
    EXPECT_EQ(running.exec(), QDialog::Rejected);
    EXPECT_EQ(running.asked, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main.isVisible(); }, 5000));
}

// A program's start-up shows boxes before its main window: a signal dismisses the box showing and
// every later one, and the main window closes through its close path once it is shown.
TEST(EndOnSignal, TerminationDuringStartUpDismissesItsBoxesAndClosesTheMainWindowOnceShown)
{
    EndOnSignal ending;
    ClosingWindow main;
    ending.setMainWindow(main);
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    for (const char *box : {"the box showing", "a later box"}) {
        SCOPED_TRACE(box);
        QDialog shown;
        QTimer::singleShot(5000, &shown, [&shown] { shown.done(QDialog::Accepted); });
        EXPECT_EQ(shown.exec(), QDialog::Rejected);
    }
    EXPECT_EQ(main.closed, 0);
    main.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main.isVisible(); }, 5000));
    EXPECT_EQ(main.closed, 1);
}

} // namespace
