#pragma once

#include "checksum-viewer/FileRow.h"
#include "platform/GuiBridge.h"
#include "platform/WorkerThread.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// Checksums of large files, computed one after another on a worker so the window stays
// responsive. Results and progress are handed to the GUI thread in order.
class LargeFileChecksums {
public:
    // Files over this size are checksummed on the worker.
    static constexpr qint64 kThreshold = qint64(64) << 20;
    static bool isLarge(const QString &path);

    using Done = std::function<void(quint64 id, const FileRow &row)>;
    using Progress = std::function<void(int percent)>;
    LargeFileChecksums(Done done, Progress progress);
    ~LargeFileChecksums();

    void enqueue(quint64 id, const QString &path);
    // The file's result never arrives; a running computation is abandoned.
    void cancel(quint64 id);

private:
    struct Job {
        quint64 id = 0;
        QString path;
    };
    void run(std::stop_token stop);
    bool reportProgress(qint64 done, qint64 total, const std::stop_token &stop);

    static constexpr int kProgressKey = 0;
    static constexpr std::chrono::milliseconds kProgressInterval{20};

    Done done_;
    Progress progress_;
    GuiBridge bridge_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<Job> queue_;
    quint64 current_ = 0;
    std::atomic<bool> abandonCurrent_ = false;
    // Last, so it is stopped and joined before anything it uses goes away.
    WorkerThread worker_;
};
