#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <thread>

// The program's one log file: messages exactly as formatted, nothing added between them.
// Safe to call from several threads; a message is never split by another one.
// Messages are buffered for speed, but a message never waits longer than kFlushDelay to reach
// the operating system, so a program that is killed or crashes loses at most its last moments.
class MessageLog {
public:
    static constexpr int kMaxMessage = 1999;
    static constexpr std::chrono::milliseconds kFlushDelay{200};

    MessageLog() = default;
    MessageLog(const MessageLog &) = delete;
    MessageLog &operator=(const MessageLog &) = delete;
    ~MessageLog();

    // Creates or empties the file. False when it can't be created; the log then drops messages.
    bool open(const QString &path);
    void close();
    bool isOpen() const;
    // Pushes buffered messages to the operating system now; operations call it at their end.
    void flush();

    void print(const char *format, ...) __attribute__((format(printf, 2, 3)));
    // Bytes as "%02x " groups followed by "\r\n", written as one message.
    void dumpHex(const uint8_t *bytes, int count);

    // The log path of a program file: its full path followed by " Log.txt".
    static QString pathFor(const QString &programPath);

private:
    void write(const char *text, size_t size);
    void flushLater(std::stop_token stop);
    void stopFlusher();

    mutable std::mutex mutex_;
    std::condition_variable_any written_;
    std::FILE *file_ = nullptr;
    bool unflushed_ = false;
    std::jthread flusher_;
};
