/*
 * Passes closures from worker threads to the GUI thread by Qt's queued invocation, under one
 * mutex, so they leave in the order they were posted. post() first flushes any throttled
 * postLatest() updates, and postValue() drops repeats of the value already shown. runAndWait()
 * blocks the worker on done_ until its action has run on the GUI thread. stop() and reset() move
 * generation_ on, and every queued closure checks it before running, so nothing queued before them
 * reaches the GUI; stop() also wakes the waiting workers.
 */
#include "platform/GuiBridge.h"

#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <utility>

GuiBridge::GuiBridge(QObject *parent, Clock clock) : QObject(parent), clock_(std::move(clock)) {}

bool GuiBridge::onGuiThread() const
{
    return QThread::currentThread() == thread();
}

void GuiBridge::reset()
{
    std::lock_guard lock(mutex_);
    stopped_ = false;
    // Updates still queued from the previous operation carry the old generation and are dropped.
    ++generation_;
    shown_.clear();
    latest_.clear();
}

void GuiBridge::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        ++generation_;
    }
    done_.notify_all();
}

bool GuiBridge::isStopped() const
{
    std::lock_guard lock(mutex_);
    return stopped_;
}

void GuiBridge::post(std::function<void()> update)
{
    std::unique_lock lock(mutex_);
    if (stopped_)
        return;
    std::vector<std::function<void()>> updates = takeWaitingLocked();
    updates.push_back(std::move(update));
    deliverLocked(lock, std::move(updates));
}

void GuiBridge::deliverLocked(std::unique_lock<std::mutex> &lock, std::vector<std::function<void()>> updates)
{
    if (!onGuiThread()) {
        for (auto &update : updates)
            sendLocked(std::move(update));
        return;
    }
    // On the GUI thread the updates run at once, but only after unlocking, because an update may
    // post again and the mutex isn't recursive.
    lock.unlock();
    for (auto &update : updates)
        update();
}

// Queued while the mutex is held, so updates leave in the order they were posted. Dropped with
// the bridge if it is gone; dropped after a stop by the generation check.
void GuiBridge::sendLocked(std::function<void()> update)
{
    QMetaObject::invokeMethod(
        this,
        [this, generation = generation_, update = std::move(update)] {
        {
            std::lock_guard lock(mutex_);
            if (stopped_ || generation != generation_)
                return;
        }
        update();
        },
        Qt::QueuedConnection);
}

std::vector<std::function<void()>> GuiBridge::takeWaitingLocked()
{
    std::vector<std::function<void()>> waiting;
    for (auto &[key, latest] : latest_) {
        if (!latest.waiting)
            continue;
        // Marking it sent restarts its interval, so a postLatest right after this flush waits
        // again.
        latest.sent = clock_();
        waiting.push_back(std::exchange(latest.waiting, nullptr));
    }
    return waiting;
}

void GuiBridge::postLatest(int key, std::chrono::milliseconds interval, std::function<void()> update)
{
    std::unique_lock lock(mutex_);
    if (stopped_)
        return;
    Latest &latest = latest_[key];
    latest.waiting = std::move(update);
    const auto now = clock_();
    const auto since = now - latest.sent;
    // Take an interval of 100 ms with the last send at t=0: a post at t=150 goes out now, while a
    // post at t=40 waits, and a timer is set for the remaining 60 ms.
    if (since >= interval) {
        // Due: out now, with whatever else waits, all in order.
        deliverLocked(lock, takeWaitingLocked());
        return;
    }
    // One timer per key is enough, because it sends whatever is waiting under that key when it
    // fires.
    if (latest.timerSet)
        return;
    // Nothing may come after it to take it along: a timer on the GUI thread sends it when due.
    latest.timerSet = true;
    const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(interval - since);
    QMetaObject::invokeMethod(
        this,
        [this, key, generation = generation_, remaining] {
        QTimer::singleShot(std::max(remaining, std::chrono::milliseconds(0)), this,
                           [this, key, generation] { sendLatestWhenDue(key, generation); });
        },
        Qt::QueuedConnection);
}

void GuiBridge::sendLatestWhenDue(int key, quint64 generation)
{
    std::function<void()> update;
    {
        std::lock_guard lock(mutex_);
        if (stopped_ || generation != generation_)
            return;
        Latest &latest = latest_[key];
        // Cleared even when a post already took the update along, so the next early postLatest can
        // set a new timer.
        latest.timerSet = false;
        if (!latest.waiting)
            return;
        latest.sent = clock_();
        update = std::exchange(latest.waiting, nullptr);
    }
    update();
}

void GuiBridge::postValue(int key, qint64 value, std::function<void(qint64)> show)
{
    {
        std::lock_guard lock(mutex_);
        auto it = shown_.find(key);
        if (it != shown_.end() && it->second == value)
            return;
        shown_[key] = value;
    }
    post([show = std::move(show), value] { show(value); });
}

void GuiBridge::forgetValue(int key)
{
    std::lock_guard lock(mutex_);
    shown_.erase(key);
}

void GuiBridge::runAndWait(std::function<void()> action)
{
    if (onGuiThread()) {
        // On the GUI thread the action runs directly, because waiting there for a queued call
        // would block forever.
        if (!isStopped())
            action();
        return;
    }
    // Shared with the queued closure, since a stop may let this function return before the closure
    // runs.
    auto finished = std::make_shared<bool>(false);
    std::unique_lock lock(mutex_);
    if (stopped_)
        return;
    const quint64 generation = generation_;
    // Throttled updates are queued first, so the GUI shows them before the action.
    for (auto &update : takeWaitingLocked())
        sendLocked(std::move(update));
    QMetaObject::invokeMethod(
        this,
        [this, generation, finished, action = std::move(action)] {
        {
            std::lock_guard lock(mutex_);
            if (stopped_ || generation != generation_)
                return;
        }
        action();
        {
            std::lock_guard lock(mutex_);
            *finished = true;
        }
        done_.notify_all();
        },
        Qt::QueuedConnection);
    // Wakes when the action has finished, or when stop() or reset() has moved the generation on;
    // in that case call() finds no answer and gives whenStopped.
    done_.wait(lock, [&] { return *finished || stopped_ || generation != generation_; });
}
