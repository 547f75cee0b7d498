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
    opened.path = QFileInfo(path).absoluteFilePath();
    opened.folder = QFileInfo(opened.path).absolutePath();
    QFile file(opened.path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Job file '%1' refused: it can't be read (%2).")
            .arg(QDir::toNativeSeparators(path), file.errorString());
    // The hash recorded is of the very bytes the job was read from.
    const QByteArray content = file.readAll();
    opened.sha256 = QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
    auto read = jobOf(path, content);
    if (const QString *refusal = std::get_if<QString>(&read))
        return *refusal;
    opened.job = std::get<Job>(std::move(read));
    if (const auto refusal = checkJobFiles(opened.job, opened.folder, opened.path))
        return QStringLiteral("Job '%1' refused: %2").arg(opened.job.name, *refusal);
    return opened;
}

std::optional<QString> jobChangedRefusal(const OpenedJob &opened)
{
    if (fileSha256(opened.path) != opened.sha256)
        return QStringLiteral("Job '%1' refused: its job file '%2' changed since it was opened. Open it again.")
            .arg(opened.job.name, QDir::toNativeSeparators(opened.path));
    if (const auto refusal = checkJobFiles(opened.job, opened.folder, opened.path))
        return QStringLiteral("Job '%1' refused: %2").arg(opened.job.name, *refusal);
    return std::nullopt;
}
