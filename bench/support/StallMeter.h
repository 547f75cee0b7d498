#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

// Watches the GUI thread while work runs: a precise 1 ms timer on that thread notes the longest
// gap between its ticks (the longest time no event was processed), and samples what the operator
// watches (a progress value, a counter text) to note the longest time it went unchanged.
class StallMeter : public QObject {
public:
    using Sample = std::function<QString()>;

    explicit StallMeter(std::vector<Sample> watched = {}) : watched_(std::move(watched))
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    }

    void start()
    {
        clock_.start();
        lastTick_ = lastChange_ = 0;
        longestStall_ = longestUnchanged_ = 0;
        shown_.clear();
        for (const Sample &sample : watched_)
            shown_.push_back(sample());
        timer_.start();
    }
    void stop()
    {
        tick();
        timer_.stop();
    }
    double longestStallMs() const { return double(longestStall_) / 1e6; }
    double longestUnchangedMs() const { return double(longestUnchanged_) / 1e6; }

private:
    void tick()
    {
        const qint64 now = clock_.nsecsElapsed();
        longestStall_ = std::max(longestStall_, now - lastTick_);
        lastTick_ = now;
        bool changed = false;
        for (size_t i = 0; i < watched_.size(); ++i) {
            QString value = watched_[i]();
            if (value != shown_[i]) {
                shown_[i] = std::move(value);
                changed = true;
            }
        }
        longestUnchanged_ = std::max(longestUnchanged_, now - lastChange_);
        if (changed)
            lastChange_ = now;
    }

    std::vector<Sample> watched_;
    std::vector<QString> shown_;
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 lastTick_ = 0;
    qint64 lastChange_ = 0;
    qint64 longestStall_ = 0;
    qint64 longestUnchanged_ = 0;
};
