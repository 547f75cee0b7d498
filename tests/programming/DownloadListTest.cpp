/*
 * Checks the pure helpers and the row model behind the download list. Sector texts are parsed and
 * accepted, rows are reordered stably by start sector, socket counts and the window title follow
 * the device, and a DownloadRows keeps the operator's edits and turns only its enabled rows into a
 * DownloadJob.
 */
#include "programming/DownloadList.h"
#include "programming/DownloadRows.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <climits>

using namespace downloadlist;

TEST(DownloadList, SectorTexts)
{
    const struct {
        const char *text;
        bool accepted;
        int value;
    } cases[] = {
        {"12", true, 12}, {" 12", true, 12},  {"+12", true, 12},  {"", true, 0},
        {"007", true, 7}, {"12a", false, 12}, {"12 ", false, 12}, {"+", false, 0},
        {" ", false, 0},  {"0x10", false, 0}, {"-3", true, -3},   {"99999999999", true, INT_MAX},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(sectorTextAccepted(c.text), c.accepted) << c.text;
        EXPECT_EQ(sectorValue(c.text), c.value) << c.text;
    }
}

TEST(DownloadList, ReorderIsStableAndPutsDisabledRowsLast)
{
    const auto row = [](bool enabled, int startSector, const char *name) {
        DownloadEntry entry;
        entry.enabled = enabled;
        entry.startSector = startSector;
        entry.name = name;
        return entry;
    };
    const std::vector<DownloadEntry> rows = {
        row(false, 0, "off1"), row(true, 5, "a"), row(true, 2, "b"),
        row(false, 1, "off2"), row(true, 5, "c"), row(true, 2, "d"),
    };
    QStringList names;
    for (const DownloadEntry &e : reorder(rows))
        names << e.name;
    // Enabled rows are sorted by start sector with ties kept in list order, and disabled rows come
    // last in their original order.
    EXPECT_EQ(names, (QStringList{"b", "d", "a", "c", "off1", "off2"}));
}

TEST(DownloadList, SocketsAndTitleFollowTheDevice)
{
    EXPECT_EQ(socketCountFor("MINI-ORIOLE-X"), 2);
    EXPECT_EQ(socketCountFor("MINI-ORIOL"), 7);
    EXPECT_EQ(socketCountFor("ORIOLE-512K"), 7);
    CurrentDevice device;
    device.name = "KV208";
    device.version = 0x0105;
    EXPECT_EQ(windowTitle(device), " ★ Chip Programmer for [KV208] - Version 1.05");
    device.version = 0x1A0B;
    // Each version byte is printed as lower-case hex: 0x1A0B becomes "1a.0b".
    EXPECT_EQ(windowTitle(device), " ★ Chip Programmer for [KV208] - Version 1a.0b");
}

// The run's job comes from the rows as the operator left them, whatever the cells show.
TEST(DownloadList, RowsKeepTheOperatorsChangesAndGiveTheJob)
{
    DownloadRows rows;
    for (const char *name : {"a", "b", "c", "d"})
        rows.add(QStringLiteral("/f/") + name, name);
    rows.setStartSector(0, 9);
    rows.setStartSector(2, 3);
    rows.setEnabled(1, false);
    // Removes row 3 only, "d".
    rows.remove({3, 3});
    rows.setChecksum(2, "0x1234ABCD");
    // Sectors are c = 3, a = 9 and b = 0 but disabled, so the order becomes c, a, b, and the
    // checksum set at index 2 moves with c to index 0.
    rows.reorder();

    QStringList names;
    for (int r = 0; r < rows.size(); ++r)
        names << rows.at(r).name;
    EXPECT_EQ(names, (QStringList{"c", "a", "b"}));
    EXPECT_EQ(rows.at(0).checksum, "0x1234ABCD");
    EXPECT_EQ(rows.enabledCount(), 2);
    // The job takes only the enabled rows, in the reordered order.
    const DownloadJob job = rows.job();
    EXPECT_EQ(job.paths, (QStringList{"/f/c", "/f/a"}));
    EXPECT_EQ(job.startSectors, (std::vector<int>{3, 9}));

    rows.setAllEnabled(true);
    EXPECT_EQ(rows.job().size(), 3);
    rows.clear();
    EXPECT_EQ(rows.job().size(), 0);
}
