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

} // namespace
