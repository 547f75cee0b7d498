#pragma once

#include "catalogue/CurrentDevice.h"
#include "nand/NandJob.h"
#include "nand/NandOperations.h"

// Begins the record of a run of `operation` on `job`, stamped now: the operation's name, its
// options from the job's inputs, a download's checked files as loaded, `image`'s device and the
// box's as confirmed. The operation's ending keeps it.
void beginNandRecord(NandJob &job, NandOperation operation, const CurrentDevice &image);

// Keeps the job's record as its ending left it; a record that can't be kept is told in the log
// and, unless the operation was stopped, in the view.
void keepNandRecord(NandJob &job);
