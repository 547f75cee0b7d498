#include "ThrottledLoaderDisplay.h"

bool ThrottledLoaderDisplay::due()
{
    // Reading the clock costs as much as an exchange with a fast box; a piece is far shorter
    // than the interval, so every 32nd is often enough.
    if (++calls_ % 32 != 0)
        return false;
    const qint64 now = clock_.elapsed();
    if (now - lastSent_ < kIntervalMs)
        return false;
    lastSent_ = now;
    return true;
}

void ThrottledLoaderDisplay::flush()
{
    if (heldPosition_)
        target_.setProgress(*std::exchange(heldPosition_, std::nullopt));
    if (heldCounter_) {
        const Counter counter = *std::exchange(heldCounter_, std::nullopt);
        target_.setCounter(counter.phase, counter.bytes, counter.size);
    }
}

void ThrottledLoaderDisplay::setStatus(const QString &text)
{
    flush();
    target_.setStatus(text);
}

void ThrottledLoaderDisplay::setProgressRange(int maximum)
{
    flush();
    maximum_ = maximum;
    target_.setProgressRange(maximum);
}

void ThrottledLoaderDisplay::setProgress(int position)
{
    heldPosition_ = position;
    if (position >= maximum_ || due())
        flush();
}

void ThrottledLoaderDisplay::setCounter(const char *phase, int bytes, int size)
{
    heldCounter_ = Counter{phase, bytes, size};
    if (bytes >= size)
        flush();
}
