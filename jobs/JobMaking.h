#pragma once

#include "jobs/Job.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

// What an engineer asks a job to freeze: the paths as given (absolute, or relative to the
// working folder) and the run's steps.
struct JobRequest {
    struct File {
        QString path;
        std::optional<int> sector; // none for a HEX or S-record file
    };
    QString jobPath; // where the job file is to be written
    QString name;    // empty: the job file's name without its extension
    QString image;
    std::vector<File> files;
    RunOptions steps;
    bool checkSum = false;
    std::optional<QString> boxSerial = {};
};

// The job the request makes, every file named relative to the job file's folder with its
// current SHA-256, and held to every rule a job file is read with. The refusal names the file
// and the reason: a file outside the job's folder, one that can't be read, a rule broken.
std::variant<Job, QString> makeJob(const JobRequest &request);
