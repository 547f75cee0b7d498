#include "firmware-file/ImageAssembly.h"

#include <algorithm>
#include <cstring>

namespace firmware {

ImageAssembly::ImageAssembly(bool exactLines, size_t expectedBytes) : exactLines_(exactLines)
{
    data_.reserve(expectedBytes);
}

void ImageAssembly::add(uint64_t address, const uint8_t *bytes, int count, int line)
{
    if (count == 0)
        return;
    const size_t offset = data_.size();
    data_.insert(data_.end(), bytes, bytes + count);
    if (!exactLines_ && !runs_.empty()) {
        Run &last = runs_.back();
        if (last.address + last.size == address && last.offset + last.size == offset) {
            last.size += size_t(count);
            return;
        }
    }
    runs_.push_back({address, offset, size_t(count), line});
}

ImageAssembly::Result ImageAssembly::build(Format format) const
{
    Result result;
    if (runs_.empty())
        return result;
    std::vector<Run> runs = runs_;
    const auto byAddress = [](const Run &a, const Run &b) { return a.address < b.address; };
    if (!std::is_sorted(runs.begin(), runs.end(), byAddress))
        std::stable_sort(runs.begin(), runs.end(), byAddress);
    const uint64_t lowest = runs.front().address;
    uint64_t highest = 0;
    for (const Run &run : runs)
        highest = std::max(highest, run.address + run.size);
    if (highest - lowest > kMaxImageBytes) {
        result.spread = highest - lowest;
        return result;
    }

    Image image{format, uint32_t(lowest), QByteArray(qsizetype(highest - lowest), char(0xFF))};
    auto *out = reinterpret_cast<uint8_t *>(image.bytes.data());
    // Runs come by address, so everything below `covered` from a run's start was written already.
    uint64_t covered = lowest;
    for (const Run &run : runs) {
        const uint64_t end = run.address + run.size;
        const uint8_t *in = data_.data() + run.offset;
        uint64_t from = run.address;
        if (from < covered) {
            const size_t shared = size_t(std::min(end, covered) - from);
            const uint8_t *before = out + (from - lowest);
            if (std::memcmp(before, in, shared) != 0) {
                const auto differs = std::mismatch(before, before + shared, in).first;
                result.overlap = Overlap{run.line, uint32_t(from + uint64_t(differs - before))};
                return result;
            }
            from += shared;
        }
        if (from < end)
            std::memcpy(out + (from - lowest), in + (from - run.address), size_t(end - from));
        covered = std::max(covered, end);
    }
    result.image = std::move(image);
    return result;
}

} // namespace firmware
