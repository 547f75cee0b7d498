/*
 * Reads and writes job files as JSON. readJob opens the file and hands its bytes to jobOf, which
 * runs readContent: the format version, then the allowed top-level keys, the name, the image, the
 * files, the steps and the optional box serial, in that order, stopping at the first refusal,
 * which jobFileRefused then wraps with the file's path. jobJson writes the same shape back,
 * leaving out what the reader would refuse, and writeJob stores it through durable::replaceWhole.
 */
#include "jobs/JobFile.h"

#include "jobs/JobPaths.h"

#include "platform/DurableFile.h"
#include "programming/StepConflicts.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
using Refusal = std::optional<QString>;

// A misspelt key would silently change the run (a sector dropped places a file elsewhere), so
// only the keys of the format are taken.
Refusal unknownKey(const QJsonObject &object, const QStringList &keys, const QString &where)
{
    // Every key is checked, so the first unknown key in the object's own iteration order is the
    // one named, and one refusal covers any number of them.
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!keys.contains(it.key()))
            return QStringLiteral("unknown key '%1' in %2").arg(it.key(), where);
    return std::nullopt;
}

bool isSha256(const QString &text)
{
    static const QString digits = QStringLiteral("0123456789abcdefABCDEF");
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](QChar c) { return digits.contains(c); });
}

// `placed` alone allows the "sector" key, so a sector given to the image is refused as an unknown
// key. A missing sha256 reads as an empty string and fails the 64-digit test.
std::variant<JobFile, QString> fileOf(const QJsonValue &value, const QString &where, bool placed)
{
    if (!value.isObject())
        return QStringLiteral("%1 is not an object").arg(where);
    const QJsonObject object = value.toObject();
    QStringList keys{QStringLiteral("path"), QStringLiteral("sha256")};
    if (placed)
        keys << QStringLiteral("sector");
    if (const Refusal refusal = unknownKey(object, keys, where))
        return *refusal;
    JobFile file;
    file.path = object.value(QStringLiteral("path")).toString();
    if (const Refusal refusal = jobPathRefusal(file.path))
        return QStringLiteral("%1: %2").arg(where, *refusal);
    // Cleaned only after the path has passed its check, so that "a/./b" and "a/b" become one path
    // and readFiles' duplicate test sees them as the same file.
    file.path = QDir::cleanPath(file.path);
    const QString sha256 = object.value(QStringLiteral("sha256")).toString();
    if (!isSha256(sha256))
        return QStringLiteral("%1 '%2': its sha256 is not 64 hex digits").arg(where, file.path);
    // Stored lowercase because fileSha256 gives lowercase digits; a digest written in capitals
    // still matches the file.
    file.sha256 = sha256.toLower();
    const QJsonValue sector = object.value(QStringLiteral("sector"));
    if (!sector.isUndefined()) {
        // JSON numbers are all doubles: 3 and 3.0 both give sector 3, while 2.5, -1, a value above
        // INT_MAX and a string such as "3" are refused.
        const double number = sector.toDouble(-1);
        if (!sector.isDouble() || number < 0 || number > INT_MAX || std::floor(number) != number)
            return QStringLiteral("%1 '%2': its sector is not a whole number from 0").arg(where, file.path);
        file.sector = int(number);
    }
    return file;
}

Refusal readSteps(const QJsonValue &value, Job &job)
{
    if (!value.isObject())
        return QStringLiteral("no steps");
    const QJsonObject object = value.toObject();
    const QStringList flags{QStringLiteral("blankCheck"), QStringLiteral("program"), QStringLiteral("verify"),
                            QStringLiteral("checkSum")};
    if (const Refusal refusal =
            unknownKey(object, QStringList(flags) << QStringLiteral("erase"), QStringLiteral("steps")))
        return refusal;
    // Each of the four flags must be present as a boolean; a missing flag is not a boolean and is
    // refused like a wrong one.
    for (const QString &flag : flags)
        if (!object.value(flag).isBool())
            return QStringLiteral("steps: '%1' is not true or false").arg(flag);
    const QString erase = object.value(QStringLiteral("erase")).toString();
    if (erase != QLatin1String("sectors") && erase != QLatin1String("all") && erase != QLatin1String("none"))
        return QStringLiteral("steps: 'erase' is not \"sectors\", \"all\" or \"none\"");
    RunOptions &steps = job.steps;
    // One erase string sets at most one of the two erase flags, so checkErase and checkEraseAll
    // are never both set by a read job; "none" clears both.
    steps.checkErase = erase == QLatin1String("sectors") ? 1 : 0;
    steps.checkEraseAll = erase == QLatin1String("all") ? 1 : 0;
    steps.checkBlank = object.value(QStringLiteral("blankCheck")).toBool() ? 1 : 0;
    steps.checkProgram = object.value(QStringLiteral("program")).toBool() ? 1 : 0;
    steps.checkVerify = object.value(QStringLiteral("verify")).toBool() ? 1 : 0;
    job.checkSum = object.value(QStringLiteral("checkSum")).toBool();
    if (!steps.anySet())
        return QStringLiteral("steps: none is asked for");
    // CheckSumWithoutVerify gets its own message; any other conflict is reported as the
    // blank-check one.
    if (const auto conflict = stepConflict(steps, job.checkSum))
        return *conflict == StepConflict::CheckSumWithoutVerify
                   ? QStringLiteral("steps: checkSum compares after verifying; it needs verify")
                   : QStringLiteral("steps: blankCheck checks each sector as it is erased; it needs erase \"sectors\"");
    return std::nullopt;
}

Refusal readFiles(const QJsonValue &value, Job &job)
{
    // A missing or non-array value converts to an empty array, so either one is refused as naming
    // no files.
    const QJsonArray files = value.toArray();
    if (files.isEmpty())
        return QStringLiteral("it names no files");
    QSet<QString> named;
    for (const QJsonValue &entry : files) {
        // Files are numbered from 1 by how many have been accepted, which matches the entry's
        // position because every accepted file is pushed before the next is read.
        auto file = fileOf(entry, QStringLiteral("file %1").arg(job.files.size() + 1), true);
        if (const QString *refusal = std::get_if<QString>(&file))
            return *refusal;
        const JobFile &read = std::get<JobFile>(file);
        // Paths are compared exactly, case included, after fileOf has cleaned them.
        if (named.contains(read.path))
            return QStringLiteral("it names '%1' twice").arg(read.path);
        named.insert(read.path);
        job.files.push_back(read);
    }
    return std::nullopt;
}

Refusal readContent(const QByteArray &bytes, Job &job)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return QStringLiteral("not valid JSON (%1 at byte %2)").arg(error.errorString()).arg(error.offset);
    if (!document.isObject())
        return QStringLiteral("not a JSON object");
    const QJsonObject object = document.object();
    // The version is checked before the keys, so a file in another format is refused for its
    // version rather than for keys this format lacks.
    const QJsonValue format = object.value(QStringLiteral("job"));
    if (format.isUndefined())
        return QStringLiteral("no job format version (\"job\")");
    // Only the number 1 matches; the string "1" is refused and shown quoted, a number such as 2 is
    // shown bare.
    if (format != QJsonValue(kJobFormat))
        return QStringLiteral("unknown job format version %1")
            .arg(format.isDouble() ? QString::number(format.toDouble())
                                   : QStringLiteral("\"%1\"").arg(format.toVariant().toString()));
    if (const Refusal refusal = unknownKey(object,
                                           {QStringLiteral("job"), QStringLiteral("name"), QStringLiteral("image"),
                                            QStringLiteral("files"), QStringLiteral("steps"), QStringLiteral("box")},
                                           QStringLiteral("the job")))
        return refusal;
    job.name = object.value(QStringLiteral("name")).toString();
    // A name of only blanks is refused; the name is kept as written, blanks included.
    if (job.name.trimmed().isEmpty())
        return QStringLiteral("it has no name");
    // Tested apart so that a missing image gets its own reason rather than "image is not an
    // object".
    if (!object.contains(QStringLiteral("image")))
        return QStringLiteral("it names no image");
    auto image = fileOf(object.value(QStringLiteral("image")), QStringLiteral("image"), false);
    if (const QString *refusal = std::get_if<QString>(&image))
        return *refusal;
    job.image = std::get<JobFile>(image);
    if (const Refusal refusal = readFiles(object.value(QStringLiteral("files")), job))
        return refusal;
    if (const Refusal refusal = readSteps(object.value(QStringLiteral("steps")), job))
        return refusal;
    const QJsonValue box = object.value(QStringLiteral("box"));
    // The box is optional, but when present it must be a non-empty string.
    if (!box.isUndefined()) {
        if (!box.isString() || box.toString().isEmpty())
            return QStringLiteral("'box' is not a box serial");
        job.boxSerial = box.toString();
    }
    return std::nullopt;
}

// The sector is written only when set, so a record file carries no sector key and reads back
// unchanged.
QJsonObject fileJson(const JobFile &file)
{
    QJsonObject object{{QStringLiteral("path"), file.path}, {QStringLiteral("sha256"), file.sha256}};
    if (file.sector)
        object.insert(QStringLiteral("sector"), *file.sector);
    return object;
}
} // namespace

// The path is shown with the platform's separators.
QString jobFileRefused(const QString &path, const QString &reason)
{
    return QStringLiteral("Job file '%1' refused: %2.").arg(QDir::toNativeSeparators(path), reason);
}

QString jobRefused(const QString &name, const QString &reason)
{
    return QStringLiteral("Job '%1' refused: %2").arg(name, reason);
}

// A refused job may be partly filled, but only the refusal is returned.
std::variant<Job, QString> jobOf(const QString &path, const QByteArray &content)
{
    Job job;
    if (const Refusal refusal = readContent(content, job))
        return jobFileRefused(path, *refusal);
    return job;
}

std::variant<Job, QString> readJob(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return jobFileRefused(path, QStringLiteral("it can't be read (%1)").arg(file.errorString()));
    // The whole file is read into memory before it is parsed.
    return jobOf(path, file.readAll());
}

QByteArray jobJson(const Job &job)
{
    QJsonArray files;
    for (const JobFile &file : job.files)
        files.append(fileJson(file));
    const RunOptions &steps = job.steps;
    // Set from two flags: checkErase wins if both are set, and neither gives "none", which
    // readSteps maps back to the same flags.
    const QString erase = steps.checkErase      ? QStringLiteral("sectors")
                          : steps.checkEraseAll ? QStringLiteral("all")
                                                : QStringLiteral("none");
    // The image is written without a sector, since fileOf refuses one on the image.
    QJsonObject object{
        {QStringLiteral("job"), kJobFormat},
        {QStringLiteral("name"), job.name},
        {QStringLiteral("image"), fileJson(JobFile{job.image.path, std::nullopt, job.image.sha256})},
        {QStringLiteral("files"), files},
        {QStringLiteral("steps"), QJsonObject{{QStringLiteral("erase"), erase},
                                              {QStringLiteral("blankCheck"), bool(steps.checkBlank)},
                                              {QStringLiteral("program"), bool(steps.checkProgram)},
                                              {QStringLiteral("verify"), bool(steps.checkVerify)},
                                              {QStringLiteral("checkSum"), job.checkSum}}},
    };
    if (job.boxSerial)
        object.insert(QStringLiteral("box"), *job.boxSerial);
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

std::optional<QString> writeJob(const QString &path, const Job &job)
{
    // Any result other than Written is reported as the file not being written.
    if (durable::replaceWhole(path, jobJson(job)) == durable::WriteResult::Written)
        return std::nullopt;
    return QStringLiteral("Job file '%1' can't be written.").arg(QDir::toNativeSeparators(path));
}
