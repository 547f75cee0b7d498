/*
 * Checks that CheckingIndicator::waitFor blocks on a UrlFetch against a loopback server and leaves
 * no modal widget behind, both when the operator cancels and when the answer arrives.
 */
#include "update/ui/CheckingIndicator.h"
#include "tests/update/LoopbackHttpServer.h"
#include "update/UrlFetch.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

// The operator gives up on a server that never answers: the fetch ends as cancelled, which
// the check reports as a description not found.
TEST(CheckingIndicator, CancelEndsTheFetch)
{
    LoopbackHttpServer server;
    // The server accepts the connection but never replies, so only the Cancel click ends the fetch
    // before its 15 second timeout.
    server.silent = true;
    CheckingIndicator indicator(nullptr);
    bool shown = false;
    // Fires inside waitFor's event loop once the indicator is up; it records whether the modal
    // widget is the indicator with the check's caption, then presses Cancel.
    QTimer::singleShot(100, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        shown = modal->objectName() == "CheckingIndicator" && modal->windowTitle() == "<Program Update Check>";
        modal->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    });
    UrlFetch fetch;
    fetch.start(server.url("/update.xml"), std::chrono::seconds(15), 1024);
    indicator.waitFor(fetch);
    EXPECT_TRUE(shown);
    EXPECT_EQ(fetch.result(), UrlFetch::Result::Cancelled);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(CheckingIndicator, ClosesItselfWhenTheAnswerArrives)
{
    LoopbackHttpServer server;
    server.bodies["/update.xml"] = "<update/>";
    UrlFetch fetch;
    fetch.start(server.url("/update.xml"), std::chrono::seconds(15), 1024);
    CheckingIndicator(nullptr).waitFor(fetch);
    EXPECT_EQ(fetch.result(), UrlFetch::Result::Ok);
    EXPECT_EQ(fetch.data(), "<update/>");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
