#include "CheckingIndicator.h"
#include "LoopbackHttpServer.h"
#include "UrlFetch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

TEST(CheckingIndicator, CancelEndsTheWaitAsCancelled)
{
    LoopbackHttpServer server;
    server.silent = true;
    UrlFetch fetch;
    fetch.start(server.url("/update.xml"), std::chrono::seconds(15), 1024);
    bool shown = false;
    QTimer::singleShot(100, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        shown = modal->objectName() == "CheckingIndicator" && modal->windowTitle() == "<Program Update Check>";
        modal->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    });
    CheckingIndicator(nullptr).waitFor(fetch);
    EXPECT_TRUE(shown);
    EXPECT_EQ(fetch.result(), UrlFetch::Result::Cancelled);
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
