/*
 * Serves lines one at a time, either from a text in memory or from a device read in blocks of
 * kBlock bytes, and counts line numbers as it goes. A line longer than kMaxLine is handed out cut
 * to kMaxLine + 1 bytes, so the parser can tell it is too long without the buffer ever holding all
 * of it. Progress is reported after each block, and rewind starts a second pass.
 */
#include "firmware-file/LineReader.h"

#include <cstring>

namespace firmware {
namespace {
// Large enough that a line rarely straddles two blocks, small enough to stay in the cache.
constexpr qsizetype kBlock = qsizetype(256) << 10;
} // namespace

// The whole text counts as one block that is already at its end, so refill is never reached.
LineReader::LineReader(QByteArrayView text) : data_(text.data()), filled_(text.size()), atEnd_(true) {}

LineReader::LineReader(QIODevice &device, qint64 total, const Progress &progress)
    : device_(&device), total_(total), progress_(&progress), block_(std::make_unique_for_overwrite<char[]>(kBlock)),
      data_(block_.get())
{
}

bool LineReader::next(QByteArrayView &line)
{
    for (;;) {
        const char *begin = data_ + at_;
        const qsizetype available = filled_ - at_;
        // An empty text has no data pointer to search.
        if (const void *newline = available > 0 ? std::memchr(begin, '\n', size_t(available)) : nullptr) {
            const qsizetype length = static_cast<const char *>(newline) - begin;
            line = QByteArrayView(begin, std::min(length, kMaxLine + 1));
            // Steps past the newline for the next call.
            at_ += length + 1;
            ++number_;
            return true;
        }
        // With no newline in the buffer, more than kMaxLine bytes, or the end of input, makes the
        // buffered bytes one line, so the buffer never has to grow.
        if (available > kMaxLine || (atEnd_ && available > 0)) {
            line = QByteArrayView(begin, std::min(available, kMaxLine + 1));
            at_ = filled_;
            ++number_;
            return true;
        }
        // Text in memory ends here; a device reads another block and searches again.
        if (atEnd_ || !refill())
            return false;
    }
}

bool LineReader::refill()
{
    const qsizetype kept = filled_ - at_;
    // Moves the unread tail to the front so the next read can complete it.
    std::memmove(block_.get(), data_ + at_, size_t(kept));
    at_ = 0;
    filled_ = kept;
    const qint64 got = device_->read(block_.get() + kept, kBlock - kept);
    if (got < 0) {
        failed_ = true;
        return false;
    }
    // A read of zero bytes marks the end, after which next hands out any last line that lacks a
    // newline.
    atEnd_ = got == 0;
    filled_ += qsizetype(got);
    read_ += got;
    // Progress is reported only when bytes arrived, against the larger of the expected total and
    // what has been read.
    if (got > 0 && *progress_ && !(*progress_)(read_, std::max(total_, read_))) {
        abandoned_ = true;
        return false;
    }
    return true;
}

bool LineReader::rewind()
{
    at_ = 0;
    number_ = 0;
    // Text in memory only needs its position reset.
    if (!device_)
        return true;
    filled_ = 0;
    atEnd_ = false;
    // The result of seeking back to the start is returned; a device that can't seek fails the
    // rewind.
    return device_->seek(0);
}

} // namespace firmware
