#include "CheckingIndicator.h"
#include "LoopbackHttpServer.h"
#include "ScriptedPrompter.h"
#include "UpdateCheck.h"
#include "UrlFetch.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

// The operator gives up on a server that never answers: the check ends as if nothing was found.
TEST(CheckingIndicator, CancelCountsAsADescriptionNotFound)
{
    LoopbackHttpServer server;
    server.silent = true;
    ScriptedPrompter prompter;
    CheckingIndicator indicator(nullptr);
    bool shown = false;
    QTimer::singleShot(100, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        shown = modal->objectName() == "CheckingIndicator" && modal->windowTitle() == "<Program Update Check>";
        modal->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    });
    const UpdateContext context{
        .prompter = prompter,
        .caption = "Varnel",
        .location = server.url("/update.xml"),
        .programFile = {},
        .programFolder = {},
        .workingFolder = {},
        .wait = indicator,
        .startProgram = [](const QString &, const QString &) { return true; },
    };
    EXPECT_EQ(checkForUpdate(context), UpdateOutcome::KeepRunning);
    EXPECT_TRUE(shown);
    EXPECT_EQ(prompter.texts(), QStringList{"update info can't find!"});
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
