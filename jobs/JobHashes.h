#pragma once

#include "jobs/Job.h"

#include <QString>

#include <optional>

// The SHA-256 of the file's content as 64 lowercase hex digits, read in pieces; nothing when it
// can't be read. Also what names a job file in the records it leads to.
std::optional<QString> fileSha256(const QString &path);

// A job runs only the files it was made with: the first of its image and files, in the job's
// order, that is missing, unreadable or changed, refused by name. `folder` is the job file's.
std::optional<QString> checkJobFiles(const Job &job, const QString &folder);
