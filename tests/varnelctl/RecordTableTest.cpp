// Every varnelctl command that works the box keeps exactly one record, named as the README's table
// says; list, identify and job create keep none.
#include "tests/varnelctl/CtlFixture.h"
#include "tests/support/RecordTable.h"

#include <QHash>

// Fixture whose NAND scenario is switched in when the table reaches the NAND rows.
class VarnelctlRecordTable : public CtlFixture {
protected:
    static constexpr const char *kNandBox = R"({"latencyUs": 0,
        "firmware": {"device": "0x0007", "version": "0x0101"},
        "nand": {"blockSize": 16384, "totalBlocks": 64, "badBlocks": [5], "fatStartBlock": 16}})";
};

// All rows share one simulated box and one temporary folder; run reads the job file that job
// create writes.
TEST_F(VarnelctlRecordTable, EachCommandKeepsTheOneRecordTheTableNames)
{
    // The default box runs ORIOLE-128K 1.02 until load gives it 1.03; the NAND commands run on a
    // NAND box.
    const QString firmware = file("fw.bin", 3000);
    // Keyed by the operation names the table uses; the assertion below fails on any table row that
    // has no entry here.
    const QHash<QString, QStringList> arguments{
        {"list", {"list"}},
        {"identify", {"identify"}},
        {"load", {"load", image("oriole-103.bin", 0x0005, 0x0103)}},
        {"program", {"program", firmware}},
        {"verify", {"verify", firmware}},
        {"blank-check", {"blank-check"}},
        {"erase-all", {"erase-all"}},
        {"job create",
         {"job", "create", "-o", dir.filePath("job/line.job"), "--image", image("job/oriole.bin", 0x0005, 0x0103),
          file("job/fw.bin", 3000)}},
        {"run", {"run", dir.filePath("job/line.job")}},
        {"read-master", {"read-master", "--address", "0", "--length", "16", "-o", dir.filePath("master.bin")}},
        {"nand info", {"nand", "info"}},
        {"nand bad-blocks", {"nand", "bad-blocks"}},
        {"nand erase", {"nand", "erase", "2", "4"}},
        {"nand erase-all", {"nand", "erase-all"}},
        {"nand download", {"nand", "download", file("boot.img", 20000) + "@2"}},
        {"nand read", {"nand", "read", "2", "1", "-o", dir.filePath("blocks.bin")}},
    };
    for (const RecordRow &row : kVarnelctlRecords) {
        SCOPED_TRACE(row.operation.toStdString());
        ASSERT_TRUE(arguments.contains(row.operation)) << "the test drives every row";
        // The NAND scenario is set on a fresh state when the nand info row is reached, and it
        // stays in place for the rows after it.
        if (row.operation == "nand info") {
            simulated.useNewState();
            ASSERT_TRUE(simulated.setScenario(kNandBox));
        }
        // Counting records before the run lets kept hold only this run's records.
        const qsizetype before = records().size();
        const Ended ended = run(arguments[row.operation] + QStringList{"--quiet"});
        const auto kept = records().mid(before);
        // Rows whose record is none must still succeed and must add no record.
        if (row.record == "none") {
            EXPECT_EQ(ended.exitCode, 0) << ended.err.toStdString();
            EXPECT_TRUE(kept.isEmpty());
            continue;
        }
        // Every other row must add exactly one record, named as the table's record column says.
        ASSERT_EQ(kept.size(), 1) << ended.err.toStdString();
        EXPECT_EQ(kept[0]["operation"].toString(), row.record);
    }
}

// After --load, the command's own record names the firmware the box runs for it: the one loaded.
TEST_F(VarnelctlRecordTable, TheRecordAfterALoadNamesTheLoadedFirmware)
{
    const Ended ended =
        run({"program", "--image", image("oriole-103.bin", 0x0005, 0x0103), "--load", file("fw.bin", 3000), "--quiet"});
    ASSERT_EQ(ended.exitCode, 0) << ended.err.toStdString();
    const auto kept = records();
    // The load keeps its own record before the program's, so two records appear in that order.
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0]["operation"].toString(), "Firmware Loading");
    // The load's record names the box as it was before, at 1.02.
    EXPECT_EQ(kept[0]["box"]["version"].toString(), "1.02");
    EXPECT_EQ(kept[1]["operation"].toString(), "Program");
    // The program's record names the box running 1.03, the firmware just loaded.
    EXPECT_EQ(
        kept[1]["box"].toObject(),
        (QJsonObject{
            {"serial", "SIM"}, {"number", 5}, {"name", "ORIOLE-128K"}, {"version", "1.03"}, {"simulated", true}}));
}
