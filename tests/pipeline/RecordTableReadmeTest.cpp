// The README's table of which operations keep a record is the one the front ends' tests hold.
#include "tests/support/RecordTable.h"

#include <gtest/gtest.h>

TEST(RecordTable, TheReadmeTellsWhatTheFrontEndsTestsHold)
{
    const QList<RecordRow> readme = readmeRecordRows(QStringLiteral(VARNEL_SOURCE_DIR "/README.md"));
    const QList<RecordRow> held = kVarnelRecords + kVarnelctlRecords;
    ASSERT_EQ(readme.size(), held.size());
    for (qsizetype i = 0; i < held.size(); ++i)
        EXPECT_EQ(readme[i], held[i]) << "row " << i + 1 << ": " << readme[i].operation.toStdString();
}
