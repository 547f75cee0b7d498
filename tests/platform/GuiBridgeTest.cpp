#include "platform/GuiBridge.h"
#include "tests/support/ScriptedPrompter.h"
#include "platform/WorkerPrompter.h"
#include "platform/WorkerThread.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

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
            bridge.postValue(7, value, [&](qint64 v) {
                ++shows;
                label.setText(QString::number(v));
            });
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

// The latest update under a key, at most one an interval: a burst shows its first and its last,
// and an update sent after the others keeps its place among them.
TEST(GuiBridge, LatestUpdatesAreCoalescedDeliveredLastAndKeptInOrder)
{
    QLabel label;
    // The clock stands still: after the first update none is due before the interval's timer.
    GuiBridge bridge(&label, [] { return std::chrono::steady_clock::time_point(std::chrono::hours(1)); });
    WorkerThread worker(bridge);
    QStringList seen;
    worker.start([&](std::stop_token) {
        for (int i = 1; i <= 1000; ++i)
            bridge.postLatest(1, std::chrono::milliseconds(100), [&seen, i] { seen << "step " + QString::number(i); });
        bridge.post([&seen] { seen << "status"; });
        bridge.postLatest(1, std::chrono::milliseconds(100), [&seen] { seen << "step last"; });
    });
    worker.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 4; }, 5000)) << seen.join('|').toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, (QStringList{"step 1", "step 1000", "status", "step last"}));
}

// A waiting update goes out when its interval is over even if nothing follows it, and never
// after the bridge was stopped.
TEST(GuiBridge, AWaitingUpdateArrivesOnItsOwnButNotAfterAStop)
{
    QLabel label;
    GuiBridge bridge(&label);
    WorkerThread worker(bridge);
    QStringList seen;
    worker.start([&](std::stop_token) {
        bridge.postLatest(1, std::chrono::milliseconds(30), [&seen] { seen << "first"; });
        bridge.postLatest(1, std::chrono::milliseconds(30), [&seen] { seen << "second"; });
    });
    worker.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 2; }, 5000));
    EXPECT_EQ(seen, (QStringList{"first", "second"}));

    worker.start([&](std::stop_token) {
        bridge.postLatest(2, std::chrono::milliseconds(0), [&seen] { seen << "shown"; });
        bridge.postLatest(2, std::chrono::milliseconds(300), [&seen] { seen << "dropped"; });
    });
    worker.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 3; }, 5000));
    bridge.stop();
    QTest::qWait(400);
    EXPECT_EQ(seen.mid(2), QStringList{"shown"});
}

// The window follows a loading at least every interval, however few pieces the box gets
// through in it, and always ends on the exact last values.
TEST(GuiBridge, PassesTheLatestPieceOnOnceTheIntervalHasPassed)
{
    constexpr qint64 kIntervalMs = 20;
    for (const qint64 pieceMs : {1, 5, 30}) {
        qint64 now = 0;
        const auto clock = [&now] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(now)); };
        QLabel label;
        GuiBridge bridge(&label, clock);
        std::vector<qint64> shownAt;
        int position = -1;
        QString counter;
        for (int piece = 1; piece <= 200; ++piece) {
            now += pieceMs;
            bridge.postLatest(0, std::chrono::milliseconds(kIntervalMs), [&, piece] {
                position = piece;
                shownAt.push_back(now);
            });
            bridge.postLatest(1, std::chrono::milliseconds(kIntervalMs),
                              [&, piece] { counter = QString::asprintf("Write: %d/6400[byte]", piece * 32); });
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return position == 200; }, 5000));
        qint64 longest = shownAt.front();
        for (size_t i = 1; i < shownAt.size(); ++i)
            longest = std::max(longest, shownAt[i] - shownAt[i - 1]);
        EXPECT_LE(longest, std::max(kIntervalMs, pieceMs) + pieceMs) << pieceMs << " ms a piece";
        EXPECT_GE(longest, std::min<qint64>(kIntervalMs, 200 * pieceMs) - pieceMs) << "no more often than the interval";
        EXPECT_EQ(position, 200);
        ASSERT_TRUE(QTest::qWaitFor([&] { return counter == "Write: 6400/6400[byte]"; }, 5000));
    }
}
