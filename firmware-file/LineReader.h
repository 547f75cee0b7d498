#pragma once

#include "firmware-file/DownloadImage.h"

#include <QByteArrayView>
#include <QIODevice>

#include <memory>

namespace firmware {

// A record file's text a line at a time, from memory or read from a device in blocks, so that a
// file is never held whole. Lines end at '\n'; the last one may lack it.
class LineReader {
public:
    // Longer lines are refused, so no line needs more room than this.
    static constexpr qsizetype kMaxLine = 1024;

    explicit LineReader(QByteArrayView text);
    // `progress` hears the bytes read so far against `total`, which covers every pass the caller
    // makes; returning false abandons the reading.
    LineReader(QIODevice &device, qint64 total, const Progress &progress);

    // The next line without its '\n'. A line longer than kMaxLine comes cut to kMaxLine + 1 bytes,
    // for the caller to refuse. False at the end, or when reading failed or was abandoned.
    bool next(QByteArrayView &line);
    int number() const { return number_; }
    // Why the lines stopped before the end: a read failed, or progress abandoned the reading.
    bool failed() const { return failed_; }
    bool abandoned() const { return abandoned_; }

    // Starts again at the first line, for a second pass; false when the device can't go back.
    bool rewind();

private:
    bool refill();

    QIODevice *device_ = nullptr;
    qint64 total_ = 0;
    const Progress *progress_ = nullptr;
    std::unique_ptr<char[]> block_;
    const char *data_ = nullptr;
    qsizetype at_ = 0;
    qsizetype filled_ = 0;
    bool atEnd_ = false;
    bool failed_ = false;
    bool abandoned_ = false;
    qint64 read_ = 0;
    int number_ = 0;
};

} // namespace firmware
