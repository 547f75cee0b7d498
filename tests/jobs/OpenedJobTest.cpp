/*
 * Tests making a job from a JobRequest, writing it and opening it as an OpenedJob, then refusing
 * further runs once its files or its job file change. The request mirrors JobFolder's own job, so
 * the made job must equal that job with only its name and steps changed. Making is also shown to
 * refuse requests naming outside, missing, conflicting or repeated files.
 */
#include "jobs/JobFile.h"
#include "jobs/JobMaking.h"
#include "jobs/OpenedJob.h"

#include "tests/jobs/JobFolder.h"
#include "tests/support/TestFiles.h"

#include <QCryptographicHash>
#include <QDir>

#include <gtest/gtest.h>

namespace {
// Files are given by full paths inside the folder, the binary at sector 2 and the HEX file with
// none, as JobFolder's job has them.
JobRequest requestIn(const JobFolder &folder)
{
    JobRequest request;
    request.jobPath = folder.path(QStringLiteral("line-c.job"));
    request.image = folder.path(QStringLiteral("firmware/device.img"));
    request.files = {{folder.path(QStringLiteral("app.bin")), 2}, {folder.path(QStringLiteral("boot/boot.hex")), {}}};
    request.steps = RunOptions{0, 1, 1, 1, 0};
    request.checkSum = true;
    return request;
}
} // namespace

// A job made from the engineer's files opens as they were, named by the hash of its file.
TEST(OpenedJob, MadeWrittenAndOpened)
{
    JobFolder folder;
    const auto made = makeJob(requestIn(folder));
    ASSERT_TRUE(std::holds_alternative<Job>(made)) << std::get<QString>(made).toStdString();
    Job expected = folder.job;
    // The name comes from the job file's base name: line-c.job gives "line-c".
    expected.name = QStringLiteral("line-c");
    expected.steps = RunOptions{0, 1, 1, 1, 0};
    EXPECT_EQ(std::get<Job>(made), expected);
    const QString path = folder.path(QStringLiteral("line-c.job"));
    ASSERT_EQ(writeJob(path, std::get<Job>(made)), std::nullopt);

    const auto opened = openJob(path);
    ASSERT_TRUE(std::holds_alternative<OpenedJob>(opened)) << std::get<QString>(opened).toStdString();
    const OpenedJob &job = std::get<OpenedJob>(opened);
    EXPECT_EQ(job.recorded().name, QStringLiteral("line-c"));
    // The recorded hash is that of the job file's bytes as written.
    EXPECT_EQ(job.recorded().sha256,
              QString::fromLatin1(QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256).toHex()));
    // pathOf resolves a file entry against the job's folder, with the path cleaned.
    EXPECT_EQ(job.pathOf(job.job.files[1]), QDir::cleanPath(folder.path(QStringLiteral("boot/boot.hex"))));
    EXPECT_EQ(jobChangedRefusal(job), std::nullopt);

    // A file replaced while the job stays open is refused before the next run; so is the job file.
    writeFile(folder.path(QStringLiteral("app.bin")), patternBytes(1499));
    EXPECT_TRUE(jobChangedRefusal(job).value_or(QString()).contains(QStringLiteral("'app.bin' changed")));
    // Appending a newline changes only the bytes, but that is enough for the job file's hash to
    // differ from the recorded one.
    writeFile(path, readFile(path) + "\n");
    EXPECT_TRUE(jobChangedRefusal(job).value_or(QString()).contains(QStringLiteral("job file")));
}

// Only what travels with the job's folder and reads back as a job can be made into one.
TEST(OpenedJob, MakingRefusesWhatCantBeAJob)
{
    JobFolder folder;
    // A folder outside the job's, so x.bin can't travel with the job.
    QTemporaryDir elsewhere;
    writeFile(elsewhere.filePath(QStringLiteral("x.bin")), patternBytes(10));

    JobRequest outside = requestIn(folder);
    outside.files.push_back({elsewhere.filePath(QStringLiteral("x.bin")), 9});
    JobRequest missing = requestIn(folder);
    missing.image = folder.path(QStringLiteral("firmware/none.img"));
    JobRequest conflicting = requestIn(folder);
    // Verify off while checkSum stays set, which the job rules refuse.
    conflicting.steps.checkVerify = 0;
    JobRequest twice = requestIn(folder);
    // The binary listed a second time under the same path.
    twice.files.push_back(twice.files[0]);
    JobFolder strayFolder;
    writeFile(strayFolder.path(QStringLiteral("notes.txt")), "draft");
    const JobRequest stray = requestIn(strayFolder);

    for (const auto &[request, reason] :
         {std::pair{outside, "is outside the job's folder"}, std::pair{missing, "is not a regular file"},
          std::pair{conflicting, "checkSum compares after verifying"}, std::pair{twice, "names 'app.bin' twice"}}) {
        const auto made = makeJob(request);
        // ASSERT stops at the first request that is made into a job, so the get below never meets
        // a Job.
        ASSERT_TRUE(std::holds_alternative<QString>(made)) << reason;
        EXPECT_TRUE(std::get<QString>(made).contains(QString::fromUtf8(reason)))
            << std::get<QString>(made).toStdString();
    }
}
