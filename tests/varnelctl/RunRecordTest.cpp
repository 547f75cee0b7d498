/*
 * Checks that a program run with one failing socket keeps exactly one record in the records
 * folder, and that its --json output carries every field of that record plus the exit code.
 */
#include "tests/varnelctl/CtlFixture.h"

#include <QJsonArray>

// varnelctl keeps its runs' records in Varnel's records folder, and --json prints the record.
class VarnelctlRecords : public CtlFixture {};

TEST_F(VarnelctlRecords, ProgramWithASocketFaultKeepsOneRecordThatIsThePrintedResult)
{
    // The fault hits socket 3 when programming 0x4010, which lies inside a.bin placed at sector 1
    // (0x4000 to 0x412B for 300 bytes).
    ASSERT_TRUE(simulated.setScenario(
        R"({"latencyUs": 0, "faults": {"socketFaults": [{"socket": 3, "operation": "program", "address": "0x4010"}]}})"));
    const QString path = file("a.bin", 300);
    const Ended ended = run({"program", "--erase", "sectors", "--json", "--quiet", path + "@1"});
    EXPECT_EQ(ended.exitCode, 1);
    const QList<QJsonObject> kept = records();
    ASSERT_EQ(kept.size(), 1);
    const QJsonObject record = kept.first();
    const QJsonObject printed = ended.json();
    // Only the record's keys are compared, so the printed result may carry more fields, such as
    // exitCode.
    for (auto it = record.begin(); it != record.end(); ++it)
        EXPECT_EQ(printed[it.key()], it.value()) << it.key().toStdString();
    EXPECT_EQ(printed["exitCode"].toInt(), 1);

    EXPECT_EQ(record["operation"].toString(), "Program");
    EXPECT_EQ(record["ending"].toString(), "finished");
    EXPECT_EQ(record["box"]["name"].toString(), "ORIOLE-128K");
    EXPECT_EQ(record["files"][0]["path"].toString(), path);
    EXPECT_EQ(record["files"][0]["startSector"].toInt(), 1);
    const QJsonArray sockets = record["sockets"].toArray();
    ASSERT_EQ(sockets.size(), 7);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sockets[i]["result"].toString(), i == 3 ? "failed" : "good");
    }
    EXPECT_FALSE(sockets[3]["failedStep"].toString().isEmpty());
    const QJsonArray range = sockets[3]["range"].toArray();
    ASSERT_EQ(range.size(), 2);
    // The failed range only has to contain the fault address, not equal it.
    EXPECT_LE(range[0].toString().toUInt(nullptr, 16), 0x4010u);
    EXPECT_GE(range[1].toString().toUInt(nullptr, 16), 0x4010u);
    EXPECT_EQ(record["totals"].toObject(), QJsonObject({{"good", 6}, {"failed", 1}}));

    // Runs refused before the box is touched keep no record.
    EXPECT_EQ(run({"program", dir.filePath("missing.bin")}).exitCode, 2);
    // The refused run leaves the count at the one record kept before.
    EXPECT_EQ(records().size(), 1);
}
