#pragma once

#include "jobs/Job.h"

#include <QString>

#include <optional>

// The SHA-256 of the file's content as 64 lowercase hex digits, read in pieces; nothing when it
// can't be read. Also what names a job file in the records it leads to.
std::optional<QString> fileSha256(const QString &path);

// How a job file's name ends: a job's folder may hold several jobs beside their files.
inline const QString kJobFileSuffix = QStringLiteral(".job");

// A job runs only the files it was made with: the first of its image and files, in the job's
// order, that is missing, unreadable or changed, refused by name; then any extra file.
// `folder` is the job file's; `jobFile`, the job file itself, is no extra file.
std::optional<QString> checkJobFiles(const Job &job, const QString &folder, const QString &jobFile = {});

// A job's folder is what travels to every line PC: a file in it that the job doesn't name (a job
// file aside) could be mistaken for one that it does, so it is refused by name.
std::optional<QString> extraFileRefusal(const Job &job, const QString &folder, const QString &jobFile = {});
