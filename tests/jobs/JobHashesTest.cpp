/*
 * Tests checkJobFiles, which compares a job's folder with the SHA-256 hashes its job records, and
 * fileSha256, which hashes one file to lowercase hex. A refusal names one offending file: a
 * changed one with both hashes, a file the job doesn't name, or a missing one.
 */
#include "jobs/JobHashes.h"

#include "tests/jobs/JobFolder.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(JobHashes, TheFilesAsTheJobWasMadePass)
{
    JobFolder folder;
    // A fresh JobFolder holds exactly its job's files with the hashes they were made with.
    EXPECT_EQ(checkJobFiles(folder.job, folder.dir.path()), std::nullopt);
    // The known digest of "abc", so the hex form is the usual one.
    writeFile(folder.path(QStringLiteral("abc")), "abc");
    EXPECT_EQ(fileSha256(folder.path(QStringLiteral("abc"))),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

TEST(JobHashes, AChangedExtraOrMissingFileIsRefusedByName)
{
    JobFolder folder;
    const QString made = folder.job.files[0].sha256;
    // 1499 bytes instead of the 1500 the job hashed, so the hash differs.
    writeFile(folder.path(QStringLiteral("app.bin")), patternBytes(1499));
    const QString now = *fileSha256(folder.path(QStringLiteral("app.bin")));
    EXPECT_EQ(
        checkJobFiles(folder.job, folder.dir.path()),
        QStringLiteral("'app.bin' changed since the job was made: its SHA-256 is %1, the job has %2.").arg(now, made));

    // app.bin is restored first so the next refusal can only come from the extra image; other.job
    // is let through as a job file.
    writeFile(folder.path(QStringLiteral("app.bin")), patternBytes(1500));
    writeFile(folder.path(QStringLiteral("firmware/old.img")), patternBytes(300));
    writeFile(folder.path(QStringLiteral("other.job")), "{}");
    EXPECT_EQ(checkJobFiles(folder.job, folder.dir.path()),
              QStringLiteral("'firmware/old.img' is in the job's folder but not in the job: the folder holds only the "
                             "job's files and job files (*.job)."));

    // With every file back in order but the image removed, its absence is the refusal.
    QFile::remove(folder.path(QStringLiteral("firmware/device.img")));
    EXPECT_EQ(checkJobFiles(folder.job, folder.dir.path()),
              QStringLiteral("'firmware/device.img' is missing from the job's folder."));
}
