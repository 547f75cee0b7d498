/*
 * Tests checkJobLayout against a small flash: a binary needs a sector and must start and end
 * inside the flash, a HEX file takes no sector, and no file may start inside the one before it.
 * Each case moves one file of a fresh JobFolder.
 */
#include "jobs/JobLayout.h"

#include "tests/jobs/JobFolder.h"

#include <gtest/gtest.h>

// 8 sectors of 1 KB: the folder's binary takes sectors 2 and 3, its HEX file sector 4.
const FlashGeometry kFlash{1024, 8192, 8};

TEST(JobLayout, FilesThatFitPass)
{
    JobFolder folder;
    EXPECT_EQ(checkJobLayout(folder.job, folder.dir.path(), kFlash), std::nullopt);
}

TEST(JobLayout, FilesWithoutAPlaceAreRefusedByName)
{
    // app.bin is 1500 bytes, two 1 KB sectors, so at sector 3 it covers 3 and 4, where the HEX
    // file at 0x1000 (4096 / 1024 = sector 4) starts; at 7 its second sector would be 8, past
    // sectors 0 to 7.
    const struct {
        const char *what;
        size_t file;
        std::optional<int> sector;
        QString refusal;
    } cases[] = {
        {"binary over the HEX file's sector", 0, 3,
         QStringLiteral("'boot/boot.hex' starts at sector 4, inside the file before it (free from 5).")},
        {"binary past the flash", 0, 7,
         QStringLiteral("'app.bin' (1500 bytes from sector 7) runs past the end of the flash.")},
        {"binary past the last sector", 0, 8, QStringLiteral("'app.bin' starts at sector 8, past the last one (7).")},
        {"binary without a sector", 0, std::nullopt, QStringLiteral("'app.bin' is a binary: give it a sector.")},
        {"HEX file with a sector", 1, 5,
         QStringLiteral("'boot/boot.hex' is a HEX or S-record file, placed by its own addresses: give it no sector.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder per case, so a sector set by one case is gone in the next.
        JobFolder folder;
        folder.job.files[c.file].sector = c.sector;
        EXPECT_EQ(checkJobLayout(folder.job, folder.dir.path(), kFlash),
                  "Job 'Controller rev C' refused: " + c.refusal);
    }
}
