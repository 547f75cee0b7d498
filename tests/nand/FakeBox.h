#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A small NAND box behind the driver's four entry points, for tests that need replies the
// simulator does not give (short, oversized or wrong ones). Tests link it and bind it.
namespace fakebox {

using Bytes = std::vector<uint8_t>;

struct Box {
    uint32_t blockSize = 16384;
    uint32_t totalBlocks = 64;
    std::string name = "FAKE NAND";
    std::vector<uint32_t> badBlocks;
    std::optional<uint32_t> badBlockCount; // reported instead of the list's size
    uint32_t fatStartBlock = 7;
    bool openable = true;

    std::deque<Bytes> scripted;     // replies given before the model answers, in order
    std::vector<Bytes> requests;    // every request written, in order
    int failWriteAt = -1;           // index of the request whose write fails
    int failReadAt = -1;            // index of the request whose reply read fails
    bool open = false;
    int openCount = 0;
    int closeCount = 0;

    std::map<uint32_t, Bytes> blocks; // written or erased blocks; others read as a pattern
    std::vector<uint32_t> erased;

    // model position
    size_t badChunkNext = 0;
    uint32_t writeBlock = 0;
    size_t writeOffset = 0;
    uint32_t readBlock = 0;
    size_t readOffset = 0;
    Bytes pendingReply;
    bool hasPending = false;

    bool isBad(uint32_t block) const;
    Bytes blockContent(uint32_t block) const;
    std::vector<uint8_t> opcodes() const;
};

Box &box();
void reset();

} // namespace fakebox
