// Windows and varnelctl gather input and show results: the rules an operation follows, its record
// and where its files lie, live in core. These checks read the front ends' sources for the marks
// of such a rule.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {
// One rule's mark: the words that name it in a report, and a pattern tried against each single
// line of source.
struct Mark {
    const char *what;
    QRegularExpression pattern;
};

// The statics are built on the first call and reused by every later call, so each pattern is
// compiled once for all lines and files.
const QList<Mark> &frontEndMarks()
{
    // This matches RunRecord alone or one of the listed nested names, so a line using
    // RunRecord::Result, which is not listed, never counts as making a record.
    static const QString recordPart = QStringLiteral("RunRecord(::(Device|File|Socket|Range|Difference))?");
    static const QString unitSize = QStringLiteral("(sectorBytes|unitBytes|blockSize|sectorSizeKB|flashSizeKB)");
    // The second pattern takes a construction with braces or parentheses, or a declaration of a
    // named variable. The third takes a unit size multiplied, divided or taken modulo on either
    // side, e.g. "address / geometry.sectorBytes" or "block * state.blockSize".
    static const QList<Mark> marks{
        {"keeps records (RecordKeeper)", QRegularExpression(QStringLiteral("\\bRecordKeeper\\b"))},
        {"builds a record (RunRecord made)",
         QRegularExpression(QStringLiteral("\\b%1\\s*[{(]|\\b%1\\s+[A-Za-z_]\\w*\\s*[;{=(]").arg(recordPart))},
        {"places files (arithmetic on a sector or block size)",
         QRegularExpression(QStringLiteral("\\b%1\\s*[*/%]|[*/%]\\s*[\\w.>()-]*\\b%1\\b").arg(unitSize))},
    };
    return marks;
}

// "path:line: what" for every line of `text` that bears a mark.
QStringList marksIn(const QString &path, const QString &text)
{
    QStringList found;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Lines are numbered from 1 in the report. A line bearing several marks is reported once for
    // each of them.
    for (int i = 0; i < lines.size(); ++i)
        for (const Mark &mark : frontEndMarks())
            if (mark.pattern.match(lines[i]).hasMatch())
                found << QStringLiteral("%1:%2: %3").arg(path).arg(i + 1).arg(QString::fromLatin1(mark.what));
    return found;
}

// The front ends' folders: every ui/ of a top folder, and varnelctl/.
QStringList frontEndFolders(const QDir &root)
{
    // varnelctl is always scanned. Other front ends are any top folder with a ui/ child, skipping
    // build* and tests, so build trees and these tests' own sample lines are left out.
    QStringList folders{QStringLiteral("varnelctl")};
    for (const QString &top : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (!top.startsWith(QLatin1String("build")) && top != QLatin1String("tests") && root.exists(top + "/ui"))
            folders << top + QStringLiteral("/ui");
    return folders;
}
} // namespace

// Each line is scanned alone as if it came from f.cpp. The last three cases show that reading a
// RunRecord field or enum value, or only showing a size, is not a mark.
TEST(FrontEndSources, EachMarkIsFound)
{
    const struct {
        const char *line;
        bool marked;
    } cases[] = {
        {"#include \"records/RecordKeeper.h\"", true},
        {"    RunRecord record;", true},
        {"    record.box = RunRecord::Device{1, name, version};", true},
        {"    return RunRecord{};", true},
        {"    const int start = address / geometry.sectorBytes;", true},
        {"    size += block * state.blockSize;", true},
        {"    const RunRecord::Result verdict = run.record.sockets[i].result;", false},
        {"    case RunRecord::Result::Good: return QStringLiteral(\"good\");", false},
        {"    blockSize_->setText(QString::asprintf(\"%d byte\", blockSize));", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(!marksIn(QStringLiteral("f.cpp"), QString::fromLatin1(c.line)).isEmpty(), c.marked) << c.line;
}

TEST(FrontEndSources, HoldNoRecordOrPlacementRule)
{
    const QDir root(QStringLiteral(VARNEL_SOURCE_DIR));
    const QStringList folders = frontEndFolders(root);
    // Without these two known folders, a wrong source root or folder search would let the scan
    // pass with nothing read.
    ASSERT_TRUE(folders.contains(QStringLiteral("programming/ui")));
    ASSERT_TRUE(folders.contains(QStringLiteral("nand/ui")));
    QStringList found;
    int read = 0;
    for (const QString &folder : folders) {
        // Without the Subdirectories flag, only files lying directly in each folder are read.
        QDirIterator files(root.filePath(folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            // Paths are reported relative to the source root, e.g. "nand/ui/X.cpp:12: what".
            found << marksIn(root.relativeFilePath(file.fileName()), QString::fromUtf8(file.readAll()));
            ++read;
        }
    }
    // This sets a floor on the files read, so an emptied or moved folder can't pass unnoticed.
    EXPECT_GT(read, 40);
    // On failure every mark found is printed, one per line.
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}
