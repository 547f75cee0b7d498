/*
 * Writes formatted log lines and hex dumps to a file under one mutex, while a jthread started by
 * open() flushes in batches. Each write marks the log unflushed and wakes the flusher, which waits
 * kFlushDelay for more lines before one fflush. flush() and close() push everything out at once.
 */
#include "link/MessageLog.h"

#include <QFile>

#include <cstdarg>
#include <cstring>
#include <string>

MessageLog::~MessageLog()
{
    close();
}

QString MessageLog::pathFor(const QString &programPath)
{
    return programPath + QStringLiteral(" Log.txt");
}

bool MessageLog::open(const QString &path)
{
    // The flusher is stopped before the mutex is taken, because joining it while holding the mutex
    // would wait on a thread that needs that mutex to finish.
    stopFlusher();
    std::lock_guard lock(mutex_);
    if (file_)
        std::fclose(file_);
    file_ = std::fopen(QFile::encodeName(path).constData(), "wb");
    unflushed_ = false;
    if (file_)
        flusher_ = std::jthread([this](std::stop_token stop) { flushLater(stop); });
    return file_ != nullptr;
}

void MessageLog::close()
{
    stopFlusher();
    std::lock_guard lock(mutex_);
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

void MessageLog::stopFlusher()
{
    if (flusher_.joinable()) {
        flusher_.request_stop();
        flusher_.join();
    }
}

// Sleeps until a message is written, then gives later messages kFlushDelay to join it before
// the one flush.
void MessageLog::flushLater(std::stop_token stop)
{
    std::unique_lock lock(mutex_);
    // When a stop is requested while lines are still unflushed, this wait still returns true. The
    // timed wait then returns at once, so those lines get one last flush before the loop ends.
    while (written_.wait(lock, stop, [this] { return unflushed_; })) {
        written_.wait_for(lock, stop, kFlushDelay, [] { return false; });
        std::fflush(file_);
        unflushed_ = false;
    }
}

bool MessageLog::isOpen() const
{
    std::lock_guard lock(mutex_);
    return file_ != nullptr;
}

void MessageLog::flush()
{
    std::lock_guard lock(mutex_);
    if (file_)
        std::fflush(file_);
    unflushed_ = false;
}

void MessageLog::print(const char *format, ...)
{
    char limitedFormat[kMaxMessage + 1];
    const size_t formatLength = strnlen(format, kMaxMessage);
    std::memcpy(limitedFormat, format, formatLength);
    limitedFormat[formatLength] = '\0';

    char text[kMaxMessage + 1];
    va_list args;
    va_start(args, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int wanted = std::vsnprintf(text, sizeof text, limitedFormat, args);
#pragma GCC diagnostic pop
    va_end(args);
    if (wanted < 0)
        return;
    // vsnprintf returns the full length it wanted, which can exceed the buffer; only what fit, at
    // most kMaxMessage bytes, is written.
    write(text, std::min<size_t>(size_t(wanted), kMaxMessage));
}

void MessageLog::dumpHex(const uint8_t *bytes, int count)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size_t(count) * 3 + 2);
    for (int i = 0; i < count; ++i) {
        // Each byte becomes two lower-case digits and a space: bytes 0xF0 and 0x01 give "f0 01 ",
        // followed by the line end.
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
        text += ' ';
    }
    text += "\r\n";
    write(text.data(), std::min<size_t>(text.size(), kMaxMessage));
}

void MessageLog::write(const char *text, size_t size)
{
    std::lock_guard lock(mutex_);
    if (!file_ || size == 0)
        return;
    std::fwrite(text, 1, size, file_);
    if (!unflushed_) {
        unflushed_ = true;
        written_.notify_one();
    }
}
