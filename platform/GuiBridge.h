#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// Carries a worker's display updates and questions to the GUI thread, in order.
// After stop() nothing more reaches the GUI and every waiting worker is released, so a window
// may close and join its worker without either waiting for the other.
class GuiBridge : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit GuiBridge(QObject *parent = nullptr, Clock clock = std::chrono::steady_clock::now);

    // Starts a fresh operation: forgets the last shown values and lets updates through again.
    void reset();
    void stop();
    bool isStopped() const;

    void post(std::function<void()> update);
    // Like post, but an update that shows the value already shown under `key` is dropped.
    void postValue(int key, qint64 value, std::function<void(qint64)> show);
    // The value under `key` was reset on the GUI side (a new range): the next one always shows.
    void forgetValue(int key);
    // The latest update under `key`, at most one every `interval`: an update posted sooner waits,
    // replaced by any newer one, and goes out once the interval is over or before any other post,
    // so the last one always arrives and all arrive in the order they were posted. For what
    // changes with every exchange, faster than anyone reads it.
    void postLatest(int key, std::chrono::milliseconds interval, std::function<void()> update);

    // Runs `ask` on the GUI thread and waits for its result; gives `whenStopped` if stopped.
    // A stop may release the worker while `ask` still runs, so `ask` must own what it uses
    // (capture by value).
    template <class T>
    T call(std::function<T()> ask, T whenStopped)
    {
        auto answer = std::make_shared<std::optional<T>>();
        runAndWait([answer, ask = std::move(ask)] { *answer = ask(); });
        return *answer ? **answer : whenStopped;
    }
    void callVoid(std::function<void()> action) { runAndWait(std::move(action)); }

private:
    struct Latest {
        std::function<void()> waiting; // empty when nothing waits
        std::chrono::steady_clock::time_point sent;
        bool timerSet = false;
    };

    void runAndWait(std::function<void()> action);
    bool onGuiThread() const;
    // With the mutex held: the updates waiting under every key, oldest key first.
    std::vector<std::function<void()>> takeWaitingLocked();
    // With the mutex held: queues `update` for the GUI thread.
    void sendLocked(std::function<void()> update);
    // With `lock` held: queues `updates` in order, or runs them at once on the GUI thread.
    void deliverLocked(std::unique_lock<std::mutex> &lock, std::vector<std::function<void()>> updates);
    void sendLatestWhenDue(int key, quint64 generation);

    Clock clock_;
    mutable std::mutex mutex_;
    std::condition_variable done_;
    bool stopped_ = false;
    quint64 generation_ = 0;
    std::map<int, qint64> shown_;
    std::map<int, Latest> latest_;
};
