#pragma once

#include "shell/LoaderDisplay.h"

#include <functional>
#include <optional>

// Passes a loading's updates on at most every 20 ms: a fast box would otherwise post one
// update per exchange. A held value goes out as soon as the interval has passed, so the window
// moves at least as often as the pieces arrive, and before the next status, range or last piece,
// so what stays on screen is always exact.
class ThrottledLoaderDisplay : public LoaderDisplay {
public:
    static constexpr qint64 kIntervalMs = 20;
    static constexpr unsigned kMaxStride = 1024;
    // Milliseconds from any fixed start.
    using Clock = std::function<qint64()>;

    explicit ThrottledLoaderDisplay(LoaderDisplay &target, Clock clock = steadyMilliseconds);

    void setStatus(const QString &text) override;
    void setCounter(const char *phase, int bytes, int size) override;
    void setProgressRange(int maximum) override;
    void setProgress(int position) override;

    static qint64 steadyMilliseconds();

private:
    struct Counter {
        const char *phase;
        int bytes;
        int size;
    };
    bool due();
    void flush();

    LoaderDisplay &target_;
    Clock clock_;
    qint64 lastSent_;
    qint64 lastRead_;
    unsigned calls_ = 0;
    unsigned stride_ = 1;
    int maximum_ = 0;
    std::optional<int> heldPosition_;
    std::optional<Counter> heldCounter_;
};
