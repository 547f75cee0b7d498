/*
 * Lays out a record file's data as one image in two passes through DataSink objects fed by
 * readRecords. The first pass, DataSpan, only tracks the lowest address and one past the highest.
 * The second pass, ImageFill, writes into a buffer of exactly that span filled with 0xFF, and
 * keeps one bit per byte to tell written bytes from gaps. The second pass must find the same span,
 * stay inside the image, and lay any overlapping data with identical bytes. Otherwise the file is
 * unreadable or refused.
 */
#include "firmware-file/ImageAssembly.h"

#include "firmware-file/RecordParser.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace firmware {
namespace {

// The first pass: where the data lies.
class DataSpan : public DataSink {
public:
    bool add(uint32_t address, const uint8_t *, int count, QString &) override
    {
        lowest_ = std::min<uint64_t>(lowest_, address);
        // highest_ is one past the last byte: 16 bytes at 0x100 give a lowest of 0x100, a highest
        // of 0x110 and a size of 0x10.
        highest_ = std::max<uint64_t>(highest_, uint64_t(address) + uint64_t(count));
        return true;
    }
    // True while highest_ is still 0, which any add of at least one byte ends.
    bool empty() const { return highest_ == 0; }
    uint64_t lowest() const { return lowest_; }
    uint64_t size() const { return highest_ - lowest_; }
    bool sameAs(const DataSpan &other) const { return lowest_ == other.lowest_ && highest_ == other.highest_; }

private:
    // Starts at the maximum so the first address becomes the lowest.
    uint64_t lowest_ = UINT64_MAX;
    uint64_t highest_ = 0;
};

// The second pass: the image, erased flash (0xFF) where no record puts data. Data laid over
// other data must bring the same bytes.
class ImageFill : public DataSink {
public:
    ImageFill(Format format, uint32_t base, qsizetype size)
        : image_{format, base, QByteArray(size, char(0xFF))}, written_(size_t(size + 63) / 64)
    {
    }

    bool add(uint32_t address, const uint8_t *bytes, int count, QString &why) override
    {
        // The span is recorded before any check, so even a record rejected here counts when the
        // passes are compared.
        span_.add(address, bytes, count, why);
        // The file changed since the first pass: no record may reach outside the image.
        if (address < image_.base || uint64_t(address) + uint64_t(count) > image_.end()) {
            outside_ = true;
            return false;
        }
        auto *out = reinterpret_cast<uint8_t *>(image_.bytes.data());
        const size_t offset = address - image_.base;
        // Fast path: when nothing in the range is written yet, the whole record is copied at once.
        if (!anyWritten(offset, offset + size_t(count))) {
            std::memcpy(out + offset, bytes, size_t(count));
            markWritten(offset, offset + size_t(count));
            return true;
        }
        // Slow path, byte by byte: unwritten bytes are taken, and written ones must match. Two
        // records both putting 0xAA at 0x200 are accepted, while 0xAA followed by 0xBB is refused
        // at 0x00000200.
        for (int i = 0; i < count; ++i) {
            const size_t at = offset + size_t(i);
            if (!anyWritten(at, at + 1)) {
                markWritten(at, at + 1);
                out[at] = bytes[i];
            } else if (out[at] != bytes[i]) {
                why = QString::asprintf("data at 0x%08X overlaps other data with different bytes", address + i);
                return false;
            }
        }
        return true;
    }

    bool outside() const { return outside_; }
    const DataSpan &span() const { return span_; }
    // Moves the image out, so the fill holds no image afterwards.
    Image take() { return std::move(image_); }

private:
    // Calls `take` with each word of `written_` that bits [from, to) fall in and their mask there.
    template <typename Take>
    void forEachWord(size_t from, size_t to, Take take)
    {
        while (from < to) {
            // Walks the range a word at a time. From bit 60 to bit 70 it gives bits 60–63 of word
            // 0, then mask 0x3F in word 1.
            const size_t bit = from % 64;
            const size_t bits = std::min<size_t>(64 - bit, to - from);
            // A full word is handled apart because shifting a 64-bit value by 64 is undefined.
            const uint64_t mask = (bits == 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1) << bit;
            // The word is passed as an lvalue, so markWritten's reference parameter changes it in
            // place while anyWritten's copy only reads it.
            take(written_[from / 64], mask);
            from += bits;
        }
    }
    bool anyWritten(size_t from, size_t to)
    {
        bool any = false;
        forEachWord(from, to, [&](uint64_t word, uint64_t mask) { any = any || (word & mask); });
        return any;
    }
    void markWritten(size_t from, size_t to)
    {
        forEachWord(from, to, [](uint64_t &word, uint64_t mask) { word |= mask; });
    }

    Image image_;
    std::vector<uint64_t> written_;
    DataSpan span_;
    bool outside_ = false;
};

Loaded refused(const QString &name, const RecordRefusal &refusal)
{
    Loaded loaded;
    loaded.result = Loaded::Result::Refused;
    loaded.refusal = refusal.line ? QStringLiteral("%1:%2: %3").arg(name).arg(refusal.line).arg(refusal.why)
                                  : QStringLiteral("%1: %2").arg(name, refusal.why);
    return loaded;
}

} // namespace

std::optional<Loaded> assembleImage(LineReader &lines, Format format, const QString &name)
{
    // A pass that stopped early was abandoned, or the file can't be read to its end.
    const auto interrupted = [&] { return lines.failed() || lines.abandoned(); };
    // Abandoned gives nothing; a read failure gives the Unreadable default.
    const auto unfinished = [&] { return lines.abandoned() ? std::nullopt : std::optional(Loaded{}); };

    DataSpan span;
    const std::optional<RecordRefusal> refusal = readRecords(lines, format, span);
    if (interrupted())
        return unfinished();
    if (refusal)
        return refused(name, *refusal);
    if (span.empty())
        return refused(name, {0, QStringLiteral("holds no data")});
    // Bytes at 0x0 and 0x1FFFFFFF give a span of 0x20000000 (512 MB), which is refused against the
    // 256 MB limit.
    if (span.size() > kMaxImageBytes)
        return refused(name, {0, QStringLiteral("data spreads over 0x%1 bytes, more than %2 MB")
                                     .arg(span.size(), 0, 16)
                                     .arg(kMaxImageBytes >> 20)});
    // A device that can't seek back to its start makes the file unreadable; a reader over memory
    // always rewinds.
    if (!lines.rewind())
        return Loaded{};

    std::optional<ImageFill> fill;
    try {
        // The span is at most kMaxImageBytes and lowest comes from a 32-bit address, so both casts
        // keep their values.
        fill.emplace(format, uint32_t(span.lowest()), qsizetype(span.size()));
    } catch (const std::bad_alloc &) {
        // Out of memory for the image reads as Unreadable, not as a refusal.
        return Loaded{};
    }
    const std::optional<RecordRefusal> overlap = readRecords(lines, format, *fill);
    if (interrupted())
        return unfinished();
    // A file changed between the passes was read as no one version of it.
    if (fill->outside())
        return Loaded{};
    if (overlap)
        return refused(name, *overlap);
    // Catches a file that shrank or moved its data between the passes while staying inside the
    // first span.
    if (!fill->span().sameAs(span))
        return Loaded{};
    Loaded loaded;
    loaded.result = Loaded::Result::Loaded;
    loaded.image = fill->take();
    return loaded;
}

} // namespace firmware
