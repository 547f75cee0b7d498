// Each operation of the download window and its Read Master dialog keeps exactly one record, named
// as the README's table says.
#include "programming/ui/CReadMasterDlg.h"
#include "programming/ui/ReadMasterDlgIds.h"
#include "kit/MaskedField.h"
#include "tests/programming/SimulatedWindowFixture.h"
#include "tests/support/RecordLines.h"
#include "tests/support/RecordTable.h"
#include "tests/support/TestFiles.h"

#include <QHash>

#include <functional>

// The fixture adds nothing to SimulatedWindowFixture.
class DownloadRecordTable : public SimulatedWindowFixture {};

TEST_F(DownloadRecordTable, EachOperationKeepsTheOneRecordTheTableNames)
{
    open();
    files.nextOpen = {file("fw.bin", patternBytes(3000))};
    button(DownWindowId::LoadFiles)->click();
    auto *master = findControl<CReadMasterDlg>(window.get(), ReadMasterDlgId::Dialog);
    ASSERT_TRUE(master);
    // click(id) builds a callable that clicks that window button when run.
    const auto click = [this](DownWindowId id) { return [this, id] { button(id)->click(); }; };
    const QHash<QString, std::function<void()>> operations{
        {"Program", click(DownWindowId::Program)},
        {"Verify", click(DownWindowId::Verify)},
        {"Blank Check", click(DownWindowId::BlankCheck)},
        {"Auto", click(DownWindowId::Auto)},
        {"Erase All", click(DownWindowId::EraseAll)},
        {"Read Master: Read Run",
         [&] {
        // A 16-byte read from 0, waited on inside the entry so that it ends before the records are
        // counted.
        master->show();
        control<MaskedField>(ReadMasterDlgId::ReadStartAddress, master)->setText("0x00000000");
        control<MaskedField>(ReadMasterDlgId::ReadLength, master)->setText("000016 [byte]");
        button(ReadMasterDlgId::ReadRun, master)->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !master->isReading(); }, 30000));
         }},
        };
    int driven = 0;
    for (const RecordRow &row : kVarnelRecords) {
        // Rows starting with RUN or NAND are not driven by this test.
        if (row.operation.startsWith("RUN") || row.operation.startsWith("NAND"))
            continue;
        SCOPED_TRACE(row.operation.toStdString());
        ASSERT_TRUE(operations.contains(row.operation)) << "the test drives every row of the window";
        // Erase All asks for confirmation, so Yes is queued before the click.
        if (row.operation == "Erase All")
            prompter.answerNext(Prompter::Answer::Yes);
        // Records are counted before each operation, so exactly the records added by it are
        // compared.
        const qsizetype before = recordsIn(box.filePath("records")).size();
        operations[row.operation]();
        waitForRun();
        const auto kept = recordsIn(box.filePath("records")).mid(before);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(kept[0]["operation"].toString(), row.record);
        ++driven;
    }
    // Every entry in operations must have matched a table row, so the map and the table cover the
    // same operations.
    EXPECT_EQ(driven, operations.size());
}
