#pragma once

#include "programming/RunOptions.h"

#include <QString>

#include <optional>
#include <vector>

// A file a job names: its path relative to the job's folder, with '/' separators, and the SHA-256
// of its content when the job was made, as 64 lowercase hex digits.
struct JobFile {
    QString path;
    // The sector a binary starts at; none for a HEX or S-record file, placed by its own addresses.
    std::optional<int> sector;
    QString sha256;

    bool operator==(const JobFile &) const = default;
};

// The frozen request of a download run: what a job file holds.
struct Job {
    QString name;
    JobFile image; // the device firmware image; its sector is unused
    std::vector<JobFile> files;
    RunOptions steps;
    bool checkSum = false; // each socket's checksum compared with the file's after verifying
    std::optional<QString> boxSerial;

    bool operator==(const Job &) const = default;
};
