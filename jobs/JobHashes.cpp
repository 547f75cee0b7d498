/*
 * Hashes files and checks a job's folder against its job: each named file must exist, be a regular
 * file and hash to its recorded SHA-256, and the folder may hold nothing else but job files.
 * checkJobFiles tests the image and then the files in the job's order, and only when all of them
 * pass does it look for extra files, so one refusal, the first fault found, is returned.
 */
#include "jobs/JobHashes.h"

#include "jobs/JobPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

std::optional<QString> fileSha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData reads the open file in pieces and is false when a read fails, which is then reported
    // the same way as a file that can't be opened.
    if (!hash.addData(&file))
        return std::nullopt;
    // toHex gives lowercase digits, the form readJob stores.
    return QString::fromLatin1(hash.result().toHex());
}

namespace {
std::optional<QString> fileRefusal(const JobFile &file, const QString &folder)
{
    const QFileInfo info(jobPathIn(folder, file.path));
    if (!info.exists())
        return QStringLiteral("'%1' is missing from the job's folder.").arg(file.path);
    if (!info.isFile())
        return QStringLiteral("'%1' is not a regular file.").arg(file.path);
    const std::optional<QString> sha256 = fileSha256(info.filePath());
    if (!sha256)
        return QStringLiteral("'%1' can't be read.").arg(file.path);
    if (*sha256 != file.sha256)
        return QStringLiteral("'%1' changed since the job was made: its SHA-256 is %2, the job has %3.")
            .arg(file.path, *sha256, file.sha256);
    return std::nullopt;
}
} // namespace

std::optional<QString> checkJobFiles(const Job &job, const QString &folder, const QString &jobFile)
{
    if (const auto refusal = fileRefusal(job.image, folder))
        return refusal;
    for (const JobFile &file : job.files)
        if (const auto refusal = fileRefusal(file, folder))
            return refusal;
    return extraFileRefusal(job, folder, jobFile);
}

std::optional<QString> extraFileRefusal(const Job &job, const QString &folder, const QString &jobFile)
{
    const QDir root(folder);
    // The job file itself counts as named, in the same '/' form relative to the folder as the
    // found paths.
    QSet<QString> named{job.image.path, QDir::fromNativeSeparators(root.relativeFilePath(jobFile))};
    for (const JobFile &file : job.files)
        named.insert(file.path);
    // Hidden and system files are listed as well, in every subfolder, so no file escapes the check
    // by its attributes; folders themselves are not listed.
    QDirIterator found(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (found.hasNext()) {
        const QString path = QDir::fromNativeSeparators(root.relativeFilePath(found.next()));
        // Any file ending in the job suffix passes, whether it belongs to this job or to another.
        if (!named.contains(path) && !path.endsWith(kJobFileSuffix))
            return QStringLiteral("'%1' is in the job's folder but not in the job: the folder holds only the job's "
                                  "files and job files (*%2).")
                .arg(path, kJobFileSuffix);
    }
    return std::nullopt;
}
