/*
 * Opens a job file into an OpenedJob and checks it again just before a run. openJob fixes the
 * absolute path and folder, hashes the raw bytes, parses them with jobOf and checks the named
 * files with checkJobFiles against the folder. jobChangedRefusal compares a fresh hash of the job
 * file with the stored one, then repeats the same file check.
 */
#include "jobs/OpenedJob.h"

#include "jobs/JobFile.h"
#include "jobs/JobHashes.h"
#include "jobs/JobPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QString OpenedJob::pathOf(const JobFile &file) const
{
    return jobPathIn(folder, file.path);
}

std::variant<OpenedJob, QString> openJob(const QString &path)
{
    OpenedJob opened;
    // Made absolute first, so the folder and every later recheck no longer depend on the working
    // folder.
    opened.path = QFileInfo(path).absoluteFilePath();
    opened.folder = QFileInfo(opened.path).absolutePath();
    QFile file(opened.path);
    if (!file.open(QIODevice::ReadOnly))
        return jobFileRefused(path, QStringLiteral("it can't be read (%1)").arg(file.errorString()));
    // The hash recorded is of the very bytes the job was read from.
    const QByteArray content = file.readAll();
    opened.sha256 = QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
    auto read = jobOf(path, content);
    // A parse refusal already names the file, so it is returned as it stands.
    if (const QString *refusal = std::get_if<QString>(&read))
        return *refusal;
    opened.job = std::get<Job>(std::move(read));
    if (const auto refusal = checkJobFiles(opened.job, opened.folder, opened.path))
        return jobRefused(opened.job.name, *refusal);
    return opened;
}

std::optional<QString> jobChangedRefusal(const OpenedJob &opened)
{
    // A hash comparison catches a changed job file even when its size and time stay the same.
    if (fileSha256(opened.path) != opened.sha256)
        return jobRefused(opened.job.name,
                          QStringLiteral("its job file '%1' changed since it was opened. Open it again.")
                              .arg(QDir::toNativeSeparators(opened.path)));
    if (const auto refusal = checkJobFiles(opened.job, opened.folder, opened.path))
        return jobRefused(opened.job.name, *refusal);
    return std::nullopt;
}
