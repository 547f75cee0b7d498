#pragma once

#include "jobs/Job.h"
#include "programming/FlashGeometry.h"

#include <QString>

#include <optional>

// Where the job's files lie on `flash`, checked as a download run checks them: binaries from their
// sectors, HEX and S-record files read for their own addresses. The refusal naming the first file
// that has no place, overlaps the one before it or runs past the flash. `folder` is the job file's;
// its files are checked by checkJobFiles first.
std::optional<QString> checkJobLayout(const Job &job, const QString &folder, const FlashGeometry &flash);
