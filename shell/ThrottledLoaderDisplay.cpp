#include "shell/ThrottledLoaderDisplay.h"

#include <chrono>

ThrottledLoaderDisplay::ThrottledLoaderDisplay(LoaderDisplay &target, Clock clock)
    : target_(target), clock_(std::move(clock)), lastSent_(clock_() - kIntervalMs), lastRead_(lastSent_)
{
}

qint64 ThrottledLoaderDisplay::steadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool ThrottledLoaderDisplay::due()
{
    // Reading the clock costs as much as an exchange with a fast box, so it is read every
    // `stride_` calls, a stride that keeps the readings about a millisecond apart: a fast box
    // reads it rarely, a slow box at every piece, so each piece shows once the interval is over.
    if (++calls_ < stride_)
        return false;
    calls_ = 0;
    const qint64 now = clock_();
    const qint64 sinceRead = now - lastRead_;
    lastRead_ = now;
    if (sinceRead < 1 && stride_ < kMaxStride)
        stride_ *= 2;
    else if (sinceRead > 2 && stride_ > 1)
        stride_ /= 2;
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
    if (bytes >= size || due())
        flush();
}
