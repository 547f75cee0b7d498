/*
 * Computes checksums of large files on one worker thread. enqueue adds a job to the mutex-guarded
 * queue and starts the worker the first time. run takes jobs in order and posts progress and
 * results through the GUI bridge. cancel drops a queued job, or flags the running one so its next
 * progress report returns false and computeFileRow gives up.
 */
#include "checksum-viewer/LargeFileChecksums.h"

#include <QFileInfo>

#include <algorithm>

bool LargeFileChecksums::isLarge(const QString &path)
{
    const QFileInfo info(path);
    // Folders and devices are never large. A file of exactly kThreshold bytes (64 MiB) is still
    // computed on the caller's thread.
    return info.isFile() && info.size() > kThreshold;
}

LargeFileChecksums::LargeFileChecksums(Done done, Progress progress)
    : done_(std::move(done)), progress_(std::move(progress)), worker_(bridge_)
{
}

LargeFileChecksums::~LargeFileChecksums()
{
    worker_.stop();
}

void LargeFileChecksums::enqueue(quint64 id, const QString &path)
{
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({id, path});
    }
    wake_.notify_one();
    // The worker starts on the first enqueue; later calls only wake it.
    if (!worker_.isRunning())
        worker_.start([this](std::stop_token stop) { run(stop); });
}

void LargeFileChecksums::cancel(quint64 id)
{
    std::lock_guard lock(mutex_);
    // Called with the mutex held, so it cannot race with run taking the same job off the queue.
    std::erase_if(queue_, [id](const Job &job) { return job.id == id; });
    if (current_ == id)
        abandonCurrent_ = true;
}

bool LargeFileChecksums::reportProgress(qint64 done, qint64 total, const std::stop_token &stop)
{
    // Clamped to 0 through 100. With total 0 it gives 100; 30 bytes of 120 gives 25.
    const int percent = total > 0 ? int(std::min<qint64>(done, total) * 100 / total) : 100;
    bridge_.postLatest(kProgressKey, kProgressInterval, [this, percent] { progress_(percent); });
    // Returning false makes computeFileRow abandon the file and give no row.
    return !stop.stop_requested() && !abandonCurrent_;
}

void LargeFileChecksums::run(std::stop_token stop)
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            // The wait returns false only when a stop is requested, which ends the thread.
            if (!wake_.wait(lock, stop, [this] { return !queue_.empty(); }))
                return;
            job = std::move(queue_.front());
            queue_.pop_front();
            current_ = job.id;
            // Reset for each job, so a cancel aimed at the previous job cannot abandon this one.
            abandonCurrent_ = false;
        }
        bridge_.post([this] { progress_(0); });
        const auto row =
            computeFileRow(job.path, [&](qint64 done, qint64 total) { return reportProgress(done, total, stop); });
        {
            std::lock_guard lock(mutex_);
            // Cleared so a later cancel of this id does not flag the next job.
            current_ = 0;
        }
        // An abandoned file posts nothing. A file that finished before its cancel arrived still
        // posts, and complete then finds no pending row.
        if (row)
            bridge_.post([this, id = job.id, row = *row] { done_(id, row); });
    }
}
