#pragma once

#include "firmware-file/FirmwareImage.h"

#include <cstdint>
#include <vector>

namespace firmware {

// Gathers a record file's data in file order and lays it out as one image.
class ImageAssembly {
public:
    // Records that continue the previous one are kept as one run, which is fast but names only
    // the run's first line when runs overlap; `exactLines` keeps every record apart.
    explicit ImageAssembly(bool exactLines, size_t expectedBytes);

    void add(uint64_t address, const uint8_t *bytes, int count, int line);
    bool empty() const { return runs_.empty(); }

    struct Overlap {
        int line = 0;
        uint32_t address = 0;
    };
    struct Result {
        std::optional<Image> image;
        std::optional<Overlap> overlap; // data laid over other data with different bytes
        uint64_t spread = 0;            // set when the data spans more than kMaxImageBytes
    };
    Result build(Format format) const;

private:
    struct Run {
        uint64_t address = 0;
        size_t offset = 0; // into data_
        size_t size = 0;
        int line = 0;
    };

    bool exactLines_;
    std::vector<uint8_t> data_;
    std::vector<Run> runs_;
};

} // namespace firmware
