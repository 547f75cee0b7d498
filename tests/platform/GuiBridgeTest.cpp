#include "platform/GuiBridge.h"
#include "tests/support/ScriptedPrompter.h"
#include "platform/WorkerPrompter.h"
#include "platform/WorkerThread.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(GuiBridge, UpdatesArriveInOrderAndUnchangedValuesAreDropped)
{
    QLabel label;
    GuiBridge bridge(&label);
    WorkerThread worker(bridge);
    QStringList seen;
    int shows = 0;
    worker.start([&](std::stop_token) {
        for (int i = 0; i < 100; ++i)
            bridge.post([&, i] { seen << QString::number(i); });
        for (int value : {1, 1, 1, 2, 2, 3})
            bridge.postValue(7, value, [&](qint64 v) { ++shows; label.setText(QString::number(v)); });
    });
    worker.join();
    QCoreApplication::processEvents();
    ASSERT_EQ(seen.size(), 100);
    EXPECT_EQ(seen.first(), "0");
    EXPECT_EQ(seen.last(), "99");
    EXPECT_EQ(shows, 3);
    EXPECT_EQ(label.text(), "3");
}

TEST(GuiBridge, QuestionIsAnsweredOnTheGuiThreadWhileTheWorkerWaits)
{
    QLabel label;
    GuiBridge bridge(&label);
    ScriptedPrompter gui;
    gui.answerNext(Prompter::Answer::No);
    WorkerPrompter prompter(bridge, gui);
    WorkerThread worker(bridge);
    std::atomic<int> answer{-1};
    worker.start([&](std::stop_token) { answer = prompter.askYes("Update?", "Caption") ? 1 : 0; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.load() == 0; }));
    worker.join();
    ASSERT_EQ(gui.shown().size(), 1);
    EXPECT_EQ(gui.shown().first().caption, "Caption");
}

// A window closes while its worker floods it with updates and then waits for a question that
// is never shown: the close neither deadlocks nor lets an update reach the deleted widget.
TEST(GuiBridge, ClosingTheWindowReleasesTheWorkerAndDropsLaterUpdates)
{
    auto *window = new QLabel;
    QPointer<QLabel> alive(window);
    auto *bridge = new GuiBridge(window);
    ScriptedPrompter gui;
    WorkerPrompter prompter(*bridge, gui);
    WorkerThread worker(*bridge);
    std::atomic<bool> asked{false};
    std::atomic<int> answer{-1};
    worker.start([&](std::stop_token stop) {
        for (int i = 0; i < 1000 && !stop.stop_requested(); ++i)
            bridge->post([window, i] { window->setText(QString::number(i)); });
        asked = true;
        answer = int(prompter.show("Never shown", "c", Prompter::Buttons::YesNo, Prompter::Icon::Question));
        for (int i = 0; i < 1000; ++i)
            bridge->post([window] { window->setText("after stop"); });
    });
    // No event processing before the stop, so the question can't be shown.
    while (!asked)
        std::this_thread::yield();
    worker.stop();
    delete window;
    QCoreApplication::processEvents();
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(answer.load(), int(Prompter::Answer::No));
    EXPECT_TRUE(gui.shown().isEmpty());
}
