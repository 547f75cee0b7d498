#pragma once

#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

// Carries a worker's display updates and questions to the GUI thread, in order.
// After stop() nothing more reaches the GUI and every waiting worker is released, so a window
// may close and join its worker without either waiting for the other.
class GuiBridge : public QObject {
    Q_OBJECT
public:
    explicit GuiBridge(QObject *parent = nullptr);

    // Starts a fresh operation: forgets the last shown values and lets updates through again.
    void reset();
    void stop();
    bool isStopped() const;

    void post(std::function<void()> update);
    // Like post, but an update that shows the value already shown under `key` is dropped.
    void postValue(int key, qint64 value, std::function<void(qint64)> show);
    // The value under `key` was reset on the GUI side (a new range): the next one always shows.
    void forgetValue(int key);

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
    void runAndWait(std::function<void()> action);
    bool onGuiThread() const;

    mutable std::mutex mutex_;
    std::condition_variable done_;
    bool stopped_ = false;
    quint64 generation_ = 0;
    std::map<int, qint64> shown_;
};
