#pragma once

#include "catalogue/CurrentDevice.h"
#include "nand/NandJob.h"
#include "nand/NandOperations.h"

#include <optional>

// Begins the record of a run of `operation` on `job`, stamped now: the operation's name, its
// options from the job's inputs, a download's checked files as loaded, `image`'s device and the
// box's as confirmed. The operation's ending keeps it.
void beginNandRecord(NandJob &job, NandOperation operation, const CurrentDevice &image);

// Keeps the job's record as its ending left it; a record that can't be kept is told in the log
// and, unless the operation was stopped, in the view.
void keepNandRecord(NandJob &job);

// Operations run one after another for one purpose (varnelctl's Refresh before the erase it
// checks the blocks for) keep one record, the last one's: each operation's record waits until the
// next one begins, and the last is kept when the sequence goes, however the purpose ended.
class NandRecordSequence {
public:
    NandRecordSequence() = default;
    ~NandRecordSequence();
    NandRecordSequence(const NandRecordSequence &) = delete;
    NandRecordSequence &operator=(const NandRecordSequence &) = delete;

    // The job for the next operation, its record begun as beginNandRecord does.
    NandJob &next(NandJob job, NandOperation operation, const CurrentDevice &image);

private:
    std::optional<NandJob> last_;
};
