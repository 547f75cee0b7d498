#include "tests/nand/NandWindowFixture.h"
#include "tests/support/RecordLines.h"
#include "tests/support/RecordTable.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <optional>

namespace {
using Id = NandFlashManagementId;
} // namespace

class NandRecordTest : public NandWindowFixture {
protected:
    // Every operation's fields filled in after a Refresh: abc.bin alone at block 20, erase blocks 2
    // to 5, read 2 blocks from block 20.
    void fillInEveryOperation()
    {
        device.number = 0x0002;
        refresh();
        files.nextOpen = {makeFile("abc.bin", "abc")};
        click(Id::OpenFile1);
        click(Id::File2Check); // File2 out
        type(Id::File1StartBlock, "00020");
        type(Id::EraseFirst, "0002");
        type(Id::EraseLast, "0005");
        type(Id::ReadStartBlock, "00020");
        type(Id::ReadCount, "00002");
    }
};

// Each operation the window starts is kept under its own name, with the options it ran with, the
// files it wrote, the image's device and the box's as RUN confirmed it.
TEST_F(NandRecordTest, EachOperationRecordsItsNameOptionsAndFiles)
{
    fillInEveryOperation();
    click(Id::WriteFatStartBlock);
    type(Id::FatStartBlockToWrite, "00030");

    const QJsonArray abcFile{
        QJsonObject{{"path", dir.filePath("abc.bin")}, {"size", 3}, {"startSector", 20}, {"checksum", "CADBBE3D"}}};
    struct Case {
        Id button;
        QString operation;
        QJsonObject options;
        QJsonArray files;
        qint64 bytes;
        std::optional<Id> clickFirst{};
    };
    const Case cases[] = {
        {Id::ReadBadBlock, "NAND Read Bad Blocks", {}, {}, 0},
        {Id::Download, "NAND Download", {{"fatStartBlock", 30}}, abcFile, 3},
        {Id::Erase, "NAND Erase", {{"firstBlock", 2}, {"lastBlock", 5}}, {}, 0},
        {Id::EraseAll, "NAND Erase All", {}, {}, 0},
        {Id::ReadBlock, "NAND Read", {{"firstBlock", 20}, {"blockCount", 2}}, {}, 32768},
        // Not first: it puts the box's FAT start block back in the field Download takes its own from.
        {Id::Refresh, "NAND Refresh", {}, {}, 0},
        {Id::Download, "NAND Download", {}, abcFile, 3, Id::WriteFatStartBlock}, // FAT unchecked
    };
    for (const Case &c : cases) {
        // The bad block list and the block read view open over the window.
        if (c.button == Id::ReadBadBlock || c.button == Id::ReadBlock)
            onNextModal([](QWidget *) {});
        if (c.clickFirst)
            click(*c.clickFirst);
        const qsizetype kept = recordsIn(box.filePath("records")).size();
        click(c.button);
        waitIdle();
        const auto records = recordsIn(box.filePath("records"));
        ASSERT_EQ(records.size(), kept + 1) << c.operation.toStdString();
        const QJsonObject &record = records.last();
        const std::string line = QJsonDocument(record).toJson(QJsonDocument::Compact).toStdString();
        EXPECT_EQ(record["operation"].toString(), c.operation) << line;
        EXPECT_EQ(record["options"].toObject(), c.options) << line;
        EXPECT_EQ(record["files"].toArray(), c.files) << line;
        EXPECT_EQ(record["bytes"].toInteger(), c.bytes) << line;
        EXPECT_EQ(record["ending"].toString(), "finished") << line;
        EXPECT_EQ(record["image"].toObject(),
                  (QJsonObject{{"number", 2}, {"name", "KV208 NAND"}, {"version", "1.03"}}));
        EXPECT_EQ(record["box"].toObject(), (QJsonObject{{"serial", QJsonValue()},
                                                         {"number", 2},
                                                         {"name", "KV208 NAND"},
                                                         {"version", "1.02"},
                                                         {"simulated", true}}));
    }
}

// Each of the window's operations keeps exactly one record, named as the README's table says.
TEST_F(NandRecordTest, EachOperationKeepsTheOneRecordTheTableNames)
{
    fillInEveryOperation();
    const QHash<QString, Id> buttons{
        {"NAND: Refresh", Id::Refresh}, {"NAND: Read Bad Block", Id::ReadBadBlock}, {"NAND: Download", Id::Download},
        {"NAND: Erase", Id::Erase},     {"NAND: Erase All", Id::EraseAll},          {"NAND: Read Block", Id::ReadBlock},
    };
    int driven = 0;
    for (const RecordRow &row : kVarnelRecords) {
        if (!row.operation.startsWith("NAND: "))
            continue;
        SCOPED_TRACE(row.operation.toStdString());
        ASSERT_TRUE(buttons.contains(row.operation)) << "the test drives every NAND row";
        if (buttons[row.operation] == Id::ReadBadBlock || buttons[row.operation] == Id::ReadBlock)
            onNextModal([](QWidget *) {});
        const qsizetype before = recordsIn(box.filePath("records")).size();
        click(buttons[row.operation]);
        waitIdle();
        const auto kept = recordsIn(box.filePath("records")).mid(before);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(kept[0]["operation"].toString(), row.record);
        ++driven;
    }
    EXPECT_EQ(driven, buttons.size());
}
