#include "jobs/JobMaking.h"

#include "jobs/JobFile.h"
#include "jobs/JobHashes.h"
#include "jobs/JobPaths.h"

#include <QDir>
#include <QFileInfo>

namespace {
// The file as the job names it; the refusal when it can't be part of the job.
std::variant<JobFile, QString> jobFileOf(const QDir &folder, const QString &path, std::optional<int> sector)
{
    const QFileInfo info(path);
    const QString relative = QDir::fromNativeSeparators(folder.relativeFilePath(info.absoluteFilePath()));
    // A job folder is copied whole to each line PC: whatever the job names must travel with it.
    if (jobPathRefusal(relative))
        return QStringLiteral("'%1' is outside the job's folder %2: put it there, so that the folder holds the "
                              "whole job.")
            .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(folder.path()));
    if (!info.isFile())
        return QStringLiteral("'%1' is not a regular file.").arg(QDir::toNativeSeparators(path));
    const std::optional<QString> sha256 = fileSha256(info.absoluteFilePath());
    if (!sha256)
        return QStringLiteral("'%1' can't be read.").arg(QDir::toNativeSeparators(path));
    return JobFile{QDir::cleanPath(relative), sector, *sha256};
}
} // namespace

std::variant<Job, QString> makeJob(const JobRequest &request)
{
    const QFileInfo jobFile(request.jobPath);
    const QDir folder(jobFile.absolutePath());
    Job job;
    job.name = request.name.isEmpty() ? jobFile.completeBaseName() : request.name;
    auto image = jobFileOf(folder, request.image, std::nullopt);
    if (const QString *refusal = std::get_if<QString>(&image))
        return *refusal;
    job.image = std::get<JobFile>(image);
    for (const JobRequest::File &file : request.files) {
        auto named = jobFileOf(folder, file.path, file.sector);
        if (const QString *refusal = std::get_if<QString>(&named))
            return *refusal;
        job.files.push_back(std::get<JobFile>(named));
    }
    job.steps = request.steps;
    job.checkSum = request.checkSum;
    job.boxSerial = request.boxSerial;
    // What is written must read back: the reader's rules are the job's rules.
    auto checked = jobOf(request.jobPath, jobJson(job));
    if (std::holds_alternative<Job>(checked))
        if (const auto refusal = extraFileRefusal(job, folder.path(), jobFile.absoluteFilePath()))
            return *refusal;
    return checked;
}
