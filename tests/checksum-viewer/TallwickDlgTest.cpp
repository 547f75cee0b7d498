/*
 * Drives a shown Tallwick checksum window through its fixture: the initial list layout and button
 * states, loading files through the scripted chooser, and reading HEX and S-record files as filled
 * images. It also covers removing rows with renumbering, drops of paths that aren't regular files,
 * keyboard handling and the About box. Rows are compared as No.|File Name|CheckSum|File Path text,
 * so each expectation names the exact checksum a file must show. The last test starts the built
 * Tallwick program as a separate process and checks that termination signals make it exit
 * normally.
 */
#include "tests/checksum-viewer/TallwickFixture.h"

#include "checksum-viewer/ui/TallwickAboutDialog.h"
#include "checksum-viewer/ui/TallwickAboutDialogIds.h"
#include "checksum/FileChecksum.h"
#include "tests/support/ProcessSignals.h"
#include "tests/support/Readable.h"
#include "tests/support/RecordFiles.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>

#include <csignal>

#include <sys/stat.h>

namespace {

TEST_F(TallwickTest, OpensEmptyWithItsListSettings)
{
    EXPECT_EQ(dialog.objectName(), controlName(TallwickDlgId::Dialog));
    EXPECT_EQ(dialog.windowTitle(), "Tallwick");
    EXPECT_FALSE(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    // The two middle columns share the list width less two pixels; when that is odd, integer
    // division drops one more pixel.
    const int half = (list->width() - 2) / 2;
    const QList<std::pair<QString, int>> columns{
        {"No.", 35}, {"File Name", half}, {"CheckSum", half}, {"Format", 60}, {"File Path", 700}};
    ASSERT_EQ(list->columnCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list->model()->headerData(i, Qt::Horizontal).toString(), columns[i].first);
        EXPECT_EQ(list->columnWidth(i), columns[i].second) << i;
    }
    // The five columns together are wider than the list, because the path column alone is 700
    // wide.
    EXPECT_GT(35 + 2 * half + 700, list->width());
    EXPECT_EQ(list->headerTextColor(), QColor(0, 0, 255));
    EXPECT_EQ(list->emptyHint(),
              "[Load Files] button click to view checksum \r\n\r\n[Mouse Drag & Drop] to view checksum");
    EXPECT_EQ(list->emptyHintColor(), QColor(0, 70, 220));
    // With no rows, the list shows its hint instead.
    EXPECT_TRUE(list->isEmptyHintShown());
    EXPECT_TRUE(list->showGrid());
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);

    EXPECT_EQ(load->text(), "Load Files");
    EXPECT_EQ(remove->text(), "Remove Files");
    EXPECT_EQ(removeAll->text(), "Remove All");
    // On an empty list only Load Files is enabled.
    EXPECT_TRUE(load->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_FALSE(removeAll->isEnabled());
    EXPECT_TRUE(fitsOperatorScreen(&dialog));
}

TEST_F(TallwickTest, LoadFilesListsEachFileWithItsChecksum)
{
    // Over one read block and one 4096-byte block, with bytes that differ everywhere.
    QByteArray bytes((1 << 20) + 4097, Qt::Uninitialized);
    // The fixed seed 7 gives the same bytes on every run.
    QRandomGenerator random(7);
    for (char &b : bytes)
        b = char(random.bounded(256));
    // One update over all the bytes at once; the dialog reads in blocks, so matching this value
    // shows that its pieces chain into the same result.
    const QString onePiece =
        checksum::text(checksum::update(checksum::kInitial, bytes.constData(), size_t(bytes.size())));

    const QStringList paths{file("empty.bin", {}), file("abc.bin", "abc"), file("digits.txt", "123456789"),
                            file("large.bin", bytes)};
    loadFiles(paths);

    // The chooser must receive exactly this filter, including the Korean labels for the bin and
    // all-files entries.
    EXPECT_EQ(chooser.lastFilter, "Firmware files(*.bin *.hex *.ihex *.s19 *.s28 *.s37 *.srec *.mot);;"
                                  "Intel HEX(*.hex *.ihex);;Motorola S-record(*.s19 *.s28 *.s37 *.srec *.mot);;"
                                  "bin 파일(*.bin);;모든파일(*.*)");
    // An empty file shows FFFFFFFF, and abc and digits give fixed known values.
    EXPECT_EQ(rows(), QStringList({"1|empty.bin|FFFFFFFF|" + paths[0], "2|abc.bin|CADBBE3D|" + paths[1],
                                   "3|digits.txt|340BC6D9|" + paths[2], "4|large.bin|" + onePiece + "|" + paths[3]}));
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_TRUE(removeAll->isEnabled());
    EXPECT_FALSE(list->isEmptyHintShown());

    // Cells are for reading only, and a header click doesn't reorder.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 1)).center());
    EXPECT_EQ(qobject_cast<QLineEdit *>(QApplication::focusWidget()), nullptr);
    QHeaderView *header = list->horizontalHeader();
    // The click lands 5 pixels into the File Name header; since the first row is still empty.bin
    // afterwards, no sort happened.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    EXPECT_EQ(list->text(0, 1), "empty.bin");
}

TEST_F(TallwickTest, RecordFilesShowTheirFormatAndTheChecksumOfTheFilledImage)
{
    // The bytes run 0, 5, 10 and onward, wrapping past 255, so neighbouring bytes differ.
    QByteArray image(300, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 5);
    // The HEX file leaves a gap, which reads as erased flash.
    QByteArray gapped = image;
    // Offsets 100 to 119 are set to 0xFF, which is what an unfilled gap reads as.
    gapped.replace(100, 20, QByteArray(20, char(0xFF)));
    // The first HEX piece covers offsets 0 to 99 with its end-of-file record cut out. The second
    // starts at 0x08000000 + 120, so offsets 100 to 119 are never given.
    const QByteArray hexText = recordfiles::hexFile(0x08000000, gapped.first(100)).replace(":00000001FF\r\n", "")
                               + recordfiles::hexFile(0x08000000 + 120, gapped.sliced(120));
    const QString checksumText =
        checksum::text(checksum::update(checksum::kInitial, gapped.constData(), size_t(gapped.size())));
    // Under another name, S-record text is a binary like any other: its checksum is the text's.
    const QByteArray srecText = recordfiles::srecFile(0, gapped);
    // app.bin holds the gapped bytes themselves, so its checksum equals that of the HEX and .mot
    // images, while app.img holds S-record text and is read as plain bytes.
    const QStringList paths{file("app.bin", gapped), file("app.hex", hexText),
                            file("app.mot", recordfiles::srecFile(0x08000000, gapped)), file("app.img", srecText),
                            file("bad.hex", ":0100000001FF\r\n")};
    loadFiles(paths);
    ASSERT_EQ(list->rowCount(), 5);
    const QString textChecksum =
        checksum::text(checksum::update(checksum::kInitial, srecText.constData(), size_t(srecText.size())));
    // Expected checksum and format for the first four rows; bad.hex is checked separately below.
    const QString checksums[] = {checksumText, checksumText, checksumText, textChecksum};
    const char *formats[] = {"BIN", "HEX", "SREC", "BIN"};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(list->text(row, 2), checksums[row]) << row;
        EXPECT_EQ(list->text(row, 3), formats[row]) << row;
        EXPECT_EQ(list->textColor(row, 2), QColor(0, 0, 0)) << row;
    }
    EXPECT_EQ(list->text(4, 2), QDir::toNativeSeparators(paths[4]) + ":1: bad checksum");
    EXPECT_EQ(list->textColor(4, 2), QColor(255, 0, 0));
    EXPECT_EQ(list->text(4, 3), "");
}

TEST_F(TallwickTest, SameFileTwiceGivesTwoRowsWithTheirOwnNumbers)
{
    const QString abc = file("abc.bin", "abc");
    loadFiles({abc});
    // Nothing checks for duplicates, so the same path loaded twice gives two rows, numbered 1 and
    // 2.
    loadFiles({abc});
    EXPECT_EQ(rows(), QStringList({"1|abc.bin|CADBBE3D|" + abc, "2|abc.bin|CADBBE3D|" + abc}));
}

TEST_F(TallwickTest, CancelledLoadChangesNothing)
{
    // An empty answer stands for a cancelled chooser: it was asked once, and nothing changed.
    loadFiles({});
    EXPECT_EQ(chooser.captions.size(), 1);
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_FALSE(removeAll->isEnabled());
}

TEST_F(TallwickTest, RemoveFilesTakesTheSelectionAndRenumbers)
{
    QStringList paths;
    // Each file holds its own one-letter name, so the checksums differ from row to row.
    for (const char *name : {"a", "b", "c", "d", "e"})
        paths << file(QString(name) + ".bin", name);
    loadFiles(paths);
    const QStringList before = rows();

    // Selection order doesn't matter; the rows for b and c are the ones removed.
    selectRows({2, 1});
    QTest::mouseClick(remove, Qt::LeftButton);
    // The checksums are read back from the list, and the comparisons below check that d and e kept
    // theirs.
    const QStringList left{"1|a.bin|" + list->text(0, 2) + "|" + paths[0],
                           "2|d.bin|" + list->text(1, 2) + "|" + paths[3],
                           "3|e.bin|" + list->text(2, 2) + "|" + paths[4]};
    EXPECT_EQ(rows(), left);
    // section from field 1 drops only the number, so name, checksum and path must carry over
    // unchanged after renumbering.
    EXPECT_EQ(before[3].section(u'|', 1), left[1].section(u'|', 1));
    EXPECT_EQ(before[4].section(u'|', 1), left[2].section(u'|', 1));

    // Nothing selected: nothing goes, and the buttons stay.
    list->clearSelection();
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(rows(), left);
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_TRUE(removeAll->isEnabled());

    // Removing the last rows empties the list like Remove All.
    selectRows({0, 1, 2});
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_FALSE(removeAll->isEnabled());
    EXPECT_TRUE(list->isEmptyHintShown());
}

TEST_F(TallwickTest, RemoveAllEmptiesTheList)
{
    loadFiles({file("a.bin", "a"), file("b.bin", "b")});
    QTest::mouseClick(removeAll, Qt::LeftButton);
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_FALSE(removeAll->isEnabled());

    loadFiles({file("c.bin", "c")});
    // Numbering starts again at 1 after Remove All.
    EXPECT_EQ(list->text(0, 0), "1");
}

TEST_F(TallwickTest, DroppedPathsThatAreNoFilesStillGetRows)
{
    const QString abc = file("abc.bin", "abc");
    const QString folder = dir.filePath("folder");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString missing = dir.filePath("missing.bin");
    // A pipe would block a reader until someone writes to it.
    const QString pipe = dir.filePath("pipe");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString digits = file("digits.bin", "123456789");

    drop(list->viewport(), {abc, folder, missing, pipe, digits});
    // The folder, the missing file and the pipe each get their own numbered row with no file name
    // and FFFFFFFF, the same checksum text as an empty file.
    EXPECT_EQ(rows(), QStringList({"1|abc.bin|CADBBE3D|" + abc, "2||FFFFFFFF|" + folder, "3||FFFFFFFF|" + missing,
                                   "4||FFFFFFFF|" + pipe, "5|digits.bin|340BC6D9|" + digits}));
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_TRUE(removeAll->isEnabled());

    // Anywhere on the window, not only on the list.
    drop(&dialog, {abc});
    // value(5) gives an empty string if there is no sixth row, so a missing row fails the check
    // instead of crashing.
    EXPECT_EQ(rows().value(5), "6|abc.bin|CADBBE3D|" + abc);
}

TEST_F(TallwickTest, ReadFailureMidFileGivesNoChecksum)
{
    // A regular file by its type whose reading fails at once.
    const QString failing = QStringLiteral("/proc/self/mem");
    // The test is skipped where that path isn't a regular file, for example when there is no
    // /proc.
    if (!QFileInfo(failing).isFile())
        GTEST_SKIP() << "no /proc";
    drop(list->viewport(), {failing});
    // The failed read gives the same empty name and FFFFFFFF as a missing file.
    EXPECT_EQ(rows(), QStringList({"1||FFFFFFFF|" + failing}));
}

TEST_F(TallwickTest, EnterAndEscapeAreSwallowedAndCtrlOLoads)
{
    dialog.activateWindow();
    // Key clicks need an active window, so the test waits for activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // Both the button and the list, each in turn with focus, get Return, Enter and Escape.
    for (QWidget *target : {static_cast<QWidget *>(load), static_cast<QWidget *>(list)}) {
        target->setFocus();
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyClick(target, key);
    }
    // No chooser was opened, so Enter didn't press Load Files; the dialog is still visible, so
    // Escape didn't close it.
    EXPECT_TRUE(chooser.captions.isEmpty());
    EXPECT_TRUE(dialog.isVisible());

    chooser.nextOpen = {file("abc.bin", "abc")};
    // Ctrl+O on the list opens the chooser once and loads the one file it returns.
    QTest::keyClick(list, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(chooser.captions.size(), 1);
    EXPECT_EQ(list->rowCount(), 1);
}

TEST_F(TallwickTest, AboutItemOpensTheAboutBox)
{
    auto *about = findControl<QAction>(&dialog, TallwickDlgId::About);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->text(), "Tallwick 정보(&A)...");
    EXPECT_EQ(dialog.contextMenuPolicy(), Qt::CustomContextMenu);

    QString title, objectName, button;
    QStringList labels;
    // The zero-delay timer fires inside the modal box's own event loop, after trigger() has opened
    // it. The lambda reads the box and then clicks OK to close it.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<TallwickAboutDialog *>(QApplication::activeModalWidget());
        // An ASSERT here returns only from the lambda, so the outer checks then fail on the empty
        // values.
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        objectName = box->objectName();
        EXPECT_TRUE(fitsOperatorScreen(box));
        // Labels with no text are skipped.
        for (QLabel *label : box->findChildren<QLabel *>())
            if (!label->text().isEmpty())
                labels << label->text();
        auto *ok = findControl<QPushButton>(box, TallwickAboutDialogId::Ok);
        ASSERT_NE(ok, nullptr);
        button = ok->text();
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    // trigger() returns only after the box has closed, so the values are set before the checks
    // below.
    about->trigger();
    EXPECT_EQ(objectName, controlName(TallwickAboutDialogId::Dialog));
    EXPECT_EQ(title, "Tallwick 정보");
    EXPECT_EQ(labels, QStringList({"Tallwick, 버전 1.0"}));
    EXPECT_EQ(button, "확인");
}

} // namespace

// A real Tallwick ends through its closing path on SIGTERM, SIGINT or SIGHUP, with status 0.
TEST(TallwickProcess, TerminationSignalsCloseItAsTheCloseBoxDoes)
{
    // Each signal gets a fresh process.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        QProcess tallwick;
        // Starts the built program from the folder named by VARNEL_DIST_DIR.
        tallwick.start(qEnvironmentVariable("VARNEL_DIST_DIR") + "/Tallwick", {});
        ASSERT_TRUE(tallwick.waitForStarted());
        // Waits until the process catches the signal; a signal sent earlier would get the default
        // action and end the process as a crash.
        ASSERT_TRUE(QTest::qWaitFor([&] { return catchesSignal(tallwick.processId(), signal); }, 20000));
        ::kill(pid_t(tallwick.processId()), signal);
        ASSERT_TRUE(tallwick.waitForFinished(20000));
        // A normal exit with code 0, as closing the window gives.
        EXPECT_EQ(tallwick.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(tallwick.exitCode(), 0);
    }
}
