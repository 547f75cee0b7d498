/*
 * Tests that writeJob and readJob carry a job through its JSON file unchanged, and that readJob
 * refuses malformed job files with a message naming the file and the reason. The refusal cases
 * start from the JSON that jobJson makes of JobFolder's accepted job and change one thing each
 * through small editing lambdas, so every bad file differs from a good one in that one place only.
 */
#include "jobs/JobFile.h"

#include "tests/jobs/JobFolder.h"
#include "tests/support/TestFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

namespace {
// readJob gives either a Job or a refusal text; this returns the text, or an empty string when a
// Job came back, so it can be streamed into a failed assertion or tested with startsWith.
QString refusalOf(const std::variant<Job, QString> &read)
{
    return std::holds_alternative<QString>(read) ? std::get<QString>(read) : QString();
}
} // namespace

TEST(JobFile, WrittenThenReadBackEqual)
{
    JobFolder folder;
    folder.job.boxSerial = QStringLiteral("VX-0042");
    // Steps are set here so that the written "steps" object can be checked below, where its erase
    // entry must appear as the text "all".
    folder.job.steps = RunOptions{0, 1, 1, 0, 1};
    const QString path = folder.path(QStringLiteral("job.json"));
    // writeJob returns nullopt on success and a message otherwise.
    ASSERT_EQ(writeJob(path, folder.job), std::nullopt);

    const auto read = readJob(path);
    ASSERT_TRUE(std::holds_alternative<Job>(read)) << refusalOf(read).toStdString();
    // Comparing the whole Job is what shows that every field survived the round trip.
    EXPECT_EQ(std::get<Job>(read), folder.job);
    // The raw JSON is read as well, so the format on disk is pinned down and not only that reading
    // undoes writing.
    const QJsonObject written = QJsonDocument::fromJson(readFile(path)).object();
    // The format version is the number 1; the cases below refuse 2 and the text "1".
    EXPECT_EQ(written[QStringLiteral("job")].toInt(), 1);
    EXPECT_EQ(written[QStringLiteral("steps")][QStringLiteral("erase")].toString(), QStringLiteral("all"));
    // JobFolder added boot/boot.hex without a sector, so its object must carry no "sector" key at
    // all.
    EXPECT_FALSE(written[QStringLiteral("files")][1].toObject().contains(QStringLiteral("sector")));
}

// Each bad job file is refused naming the file and why; nothing of it is returned.
TEST(JobFile, BadJobFilesAreRefusedWithTheReason)
{
    JobFolder folder;
    const QJsonObject good = QJsonDocument::fromJson(jobJson(folder.job)).object();
    // Each case copies good before editing it, so one case's change never leaks into the next.
    const auto edited = [&good](const std::function<void(QJsonObject &)> &edit) {
        QJsonObject job = good;
        edit(job);
        return QJsonDocument(job).toJson();
    };
    // Index 0 is app.bin and 1 is boot/boot.hex; toArray and toObject give copies, so the file and
    // the array are written back in turn. Refusals number files from 1, so index 0 is reported as
    // "file 1".
    const auto editedFile = [&edited](int index, const char *key, const QJsonValue &value) {
        return edited([=](QJsonObject &job) {
            QJsonArray files = job[QStringLiteral("files")].toArray();
            QJsonObject file = files[index].toObject();
            file[QString::fromLatin1(key)] = value;
            files[index] = file;
            job[QStringLiteral("files")] = files;
        });
    };
    // Same copy, change and write back for one key of the steps object.
    const auto editedSteps = [&edited](const char *key, const QJsonValue &value) {
        return edited([=](QJsonObject &job) {
            QJsonObject steps = job[QStringLiteral("steps")].toObject();
            steps[QString::fromLatin1(key)] = value;
            job[QStringLiteral("steps")] = steps;
        });
    };
    // what labels the trace, content is written as the job file, and reason is a piece the refusal
    // must contain; "./app.bin" naming app.bin again must be reported under its clean name.
    const struct {
        const char *what;
        QByteArray content;
        const char *reason;
    } cases[] = {
        {"not JSON", "{\"job\": 1, ", "not valid JSON"},
        {"not an object", "[1]", "not a JSON object"},
        {"no version", edited([](QJsonObject &job) { job.remove(QStringLiteral("job")); }),
         "no job format version (\"job\")"},
        {"a later version", edited([](QJsonObject &job) { job[QStringLiteral("job")] = 2; }),
         "unknown job format version 2"},
        {"a version as text", edited([](QJsonObject &job) { job[QStringLiteral("job")] = QStringLiteral("1"); }),
         "unknown job format version \"1\""},
        {"no name", edited([](QJsonObject &job) { job.remove(QStringLiteral("name")); }), "it has no name"},
        {"no image", edited([](QJsonObject &job) { job.remove(QStringLiteral("image")); }), "it names no image"},
        {"no files", edited([](QJsonObject &job) { job[QStringLiteral("files")] = QJsonArray(); }),
         "it names no files"},
        {"a short sha256", editedFile(0, "sha256", QStringLiteral("abc")),
         "file 1 'app.bin': its sha256 is not 64 hex digits"},
        {"a sha256 not hex", editedFile(1, "sha256", QString(64, QLatin1Char('g'))),
         "file 2 'boot/boot.hex': its sha256 is not 64 hex digits"},
        {"an absolute path", editedFile(0, "path", QStringLiteral("/etc/passwd")),
         "file 1: '/etc/passwd' is an absolute path"},
        {"a path leaving the folder", editedFile(0, "path", QStringLiteral("../x")),
         "file 1: '../x' leaves the job's folder"},
        {"a path leaving by a detour", editedFile(1, "path", QStringLiteral("boot/../../x")),
         "file 2: 'boot/../../x' leaves the job's folder"},
        {"a file named twice", editedFile(1, "path", QStringLiteral("./app.bin")), "it names 'app.bin' twice"},
        {"a negative sector", editedFile(0, "sector", -1), "file 1 'app.bin': its sector is not a whole number"},
        {"a misspelt key", editedFile(0, "sectr", 3), "unknown key 'sectr' in file 1"},
        {"checksum without verify", editedSteps("verify", false), "checkSum compares after verifying"},
        {"blank check without erasing sectors", edited([](QJsonObject &job) {
             // The whole steps object is replaced, so the only combination read is erase "all"
             // with blankCheck, program and verify on, which must be refused with the blankCheck
             // reason.
             job[QStringLiteral("steps")] = QJsonObject{{QStringLiteral("erase"), QStringLiteral("all")},
                                                        {QStringLiteral("blankCheck"), true},
                                                        {QStringLiteral("program"), true},
                                                        {QStringLiteral("verify"), true},
                                                        {QStringLiteral("checkSum"), false}};
         }),
         "blankCheck checks each sector as it is erased"},
        {"an unknown erase", editedSteps("erase", QStringLiteral("some")), "'erase' is not"},
    };
    // Every case overwrites the same job.json in one folder.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = folder.path(QStringLiteral("job.json"));
        writeFile(path, c.content);
        const QString refusal = refusalOf(readJob(path));
        // The prefix carries the path exactly as it was given to readJob.
        EXPECT_TRUE(refusal.startsWith(QStringLiteral("Job file '%1' refused: ").arg(path))) << refusal.toStdString();
        // Only containment is checked, so a reason may be the start of a longer text, as "'erase'
        // is not" is.
        EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.reason))) << refusal.toStdString();
    }
}
