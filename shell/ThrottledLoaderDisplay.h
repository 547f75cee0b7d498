#pragma once

#include "LoaderDisplay.h"

#include <QElapsedTimer>

#include <optional>

// Passes a loading's updates on at most every 20 ms: a fast box would otherwise post one
// update per exchange. A held value goes out before the next status, range or last piece, so
// what stays on screen is always exact.
class ThrottledLoaderDisplay : public LoaderDisplay {
public:
    static constexpr qint64 kIntervalMs = 20;

    explicit ThrottledLoaderDisplay(LoaderDisplay &target) : target_(target) { clock_.start(); }

    void setStatus(const QString &text) override;
    void setCounter(const char *phase, int bytes, int size) override;
    void setProgressRange(int maximum) override;
    void setProgress(int position) override;

private:
    struct Counter {
        const char *phase;
        int bytes;
        int size;
    };
    bool due();
    void flush();

    LoaderDisplay &target_;
    QElapsedTimer clock_;
    qint64 lastSent_ = -kIntervalMs;
    unsigned calls_ = 0;
    int maximum_ = 0;
    std::optional<int> heldPosition_;
    std::optional<Counter> heldCounter_;
};
