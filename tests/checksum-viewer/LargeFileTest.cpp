/*
 * Tests that a file above LargeFileChecksums::kThreshold gets its row at once with an empty
 * CheckSum cell, which is filled later while a progress bar shows. Removing rows or closing the
 * dialog while such a checksum is pending must leave the other rows alone and let the dialog go
 * away. The TallwickTest fixture supplies the shown dialog, sparse files and drops. The last two
 * tests call computeFileRow directly and build a dialog of their own.
 */
#include "tests/checksum-viewer/TallwickFixture.h"

#include "checksum/FileChecksum.h"
#include "checksum-viewer/LargeFileChecksums.h"
#include "kit/TextProgressBar.h"
#include "tests/support/RecordFiles.h"
#include "tests/support/TestFiles.h"

namespace {

// Upper bound, in milliseconds, for each QTest::qWaitFor on a background checksum.
constexpr int kWait = 30000;

// Dereferences the optional without a check, so the path must be readable.
QString checksumOf(const QString &path)
{
    return checksum::text(*checksum::ofFile(path));
}

TEST_F(TallwickTest, LargeFileRowAppearsAtOnceAndGetsItsChecksumLater)
{
    const QString a = file("a.bin", "abc");
    const QString large = sparseFile("large.bin", LargeFileChecksums::kThreshold + 1);
    const QString b = file("b.bin", "123456789");
    auto *progress = dialog.findChild<TextProgressBar *>("checksumProgress");
    ASSERT_NE(progress, nullptr);
    EXPECT_FALSE(progress->isVisible());

    drop(list->viewport(), {a, large, b});
    // The small files get their checksums during the drop itself, while the large row between them
    // stays blank.
    EXPECT_EQ(rows(), QStringList({"1|a.bin|CADBBE3D|" + a, "2|large.bin||" + large, "3|b.bin|340BC6D9|" + b}));
    EXPECT_TRUE(progress->isVisible());
    EXPECT_TRUE(removeAll->isEnabled());

    // Column 2 of the second row is the large file's CheckSum cell.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->text(1, 2).isEmpty(); }, kWait));
    EXPECT_EQ(rows(), QStringList({"1|a.bin|CADBBE3D|" + a, "2|large.bin|" + checksumOf(large) + "|" + large,
                                   "3|b.bin|340BC6D9|" + b}));
    // The bar hides again once no checksum is pending.
    EXPECT_FALSE(progress->isVisible());
}

TEST_F(TallwickTest, RemovedLargeFileNeverFillsAnotherRow)
{
    const QString first = sparseFile("first.bin", LargeFileChecksums::kThreshold + 1);
    const QString abc = file("abc.bin", "abc");
    drop(list->viewport(), {first, abc});
    // The pending first file is removed before its result can arrive.
    selectRows({0});
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(rows(), QStringList({"1|abc.bin|CADBBE3D|" + abc}));

    // Results come in order, so once the second is in, the first is settled.
    const QString second = sparseFile("second.bin", LargeFileChecksums::kThreshold + 2);
    drop(list->viewport(), {second});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->text(1, 2).isEmpty(); }, kWait));
    // Row 1 still shows abc's own checksum, so the late result for the removed file filled
    // nothing.
    EXPECT_EQ(rows(), QStringList({"1|abc.bin|CADBBE3D|" + abc, "2|second.bin|" + checksumOf(second) + "|" + second}));
}

TEST_F(TallwickTest, RemoveAllDropsPendingChecksums)
{
    const QString large = sparseFile("large.bin", LargeFileChecksums::kThreshold + 1);
    // Two pending rows for the same file, both cleared by Remove All before either finishes.
    drop(list->viewport(), {large, large});
    QTest::mouseClick(removeAll, Qt::LeftButton);
    const QString abc = file("abc.bin", "abc");
    // The new large row is row 2, and it must end up with its own file's checksum.
    drop(list->viewport(), {abc, large});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->text(1, 2).isEmpty(); }, kWait));
    EXPECT_EQ(rows(), QStringList({"1|abc.bin|CADBBE3D|" + abc, "2|large.bin|" + checksumOf(large) + "|" + large}));
}

// A large HEX file goes to the worker as a large binary does, so it too reports how far its
// reading has got and stops when the row goes.
TEST(TallwickRows, ARecordFileReportsProgressAndCanBeAbandoned)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("app.hex");
    // 1 MiB of pattern bytes, written as a HEX file at 0x08000100.
    const QByteArray image = patternBytes(1 << 20);
    writeFile(path, recordfiles::hexFile(0x08000100, image));

    int calls = 0;
    // The callback returns true on its first call and false on its second, so reading stops there
    // and no row comes back.
    EXPECT_EQ(computeFileRow(path, [&](qint64, qint64) { return ++calls < 2; }), std::nullopt);
    EXPECT_EQ(calls, 2);

    qint64 lastDone = 0;
    qint64 lastTotal = -1;
    // Progress must never go backwards, and the last report must have done equal to total.
    const std::optional<FileRow> row = computeFileRow(path, [&](qint64 done, qint64 total) {
        EXPECT_GE(done, lastDone);
        lastDone = done;
        lastTotal = total;
        return true;
    });
    ASSERT_TRUE(row);
    EXPECT_EQ(lastDone, lastTotal);
    // The checksum is that of the decoded image, not of the file's text.
    EXPECT_EQ(row->checksum,
              checksum::text(checksum::update(checksum::kInitial, image.constData(), size_t(image.size()))));
    EXPECT_EQ(row->format, "HEX");
}

TEST(TallwickClosing, ClosingDuringALargeChecksumEndsPromptly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("large.bin");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Four times the threshold, so both checksums are still running when the dialog is destroyed.
    ASSERT_TRUE(out.resize(LargeFileChecksums::kThreshold * 4));
    out.close();
    ScriptedFileChooser chooser;
    {
        CTallwickDlg dialog(chooser);
        // The same path twice gives two pending rows.
        chooser.nextOpen = {path, path};
        QTest::mouseClick(findControl<QPushButton>(&dialog, TallwickDlgId::LoadFiles), Qt::LeftButton);
        EXPECT_EQ(findControl<ReportList>(&dialog, TallwickDlgId::List)->rowCount(), 2);
    }
    // Reaching this line means destroying the dialog returned while its checksums were still
    // pending.
    SUCCEED();
}

} // namespace
