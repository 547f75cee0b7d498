#pragma once

#include "jobs/Job.h"
#include "records/RunRecord.h"

#include <QString>

#include <optional>
#include <variant>

// A job file read and checked, with the files it names as it was made: what every front end
// runs.
struct OpenedJob {
    Job job;
    QString path;   // the job file, absolute
    QString folder; // its folder, which the job's paths are relative to
    QString sha256; // of the job file's content as read

    // Where a file the job names lies.
    QString pathOf(const JobFile &file) const;
    // How the run's record names the job.
    RunRecord::Job recorded() const { return {job.name, sha256}; }
};

// Reads the job file and checks every file it names against its hash. The refusal names the file
// and the reason: nothing of a refused job runs.
std::variant<OpenedJob, QString> openJob(const QString &path);

// Just before a run: the job file and its files are still as they were opened. Files on a server
// can change while a job stays open, and none changed since may reach a chip.
std::optional<QString> jobChangedRefusal(const OpenedJob &opened);
