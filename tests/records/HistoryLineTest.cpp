/*
 * Checks HistoryLineReader, which turns one JSON line of run history into a HistoryLine that holds
 * only the fields the history list shows. The first test reads a line made by RunRecord::toLine.
 * The second covers valid but unusual JSON: fields of the wrong type or out-of-range numbers read
 * as defaults, and a repeated key takes its last value. The third lists damaged lines and
 * non-object JSON that read as nothing. The last shows that one reader reused over many lines
 * gives what a fresh reader gives. PrintTo lets gtest print a HistoryLine when a comparison fails.
 */
#include "records/HistoryLine.h"
#include "records/RunRecord.h"
#include "tests/support/QtPrinters.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

// gtest finds this overload through the argument's type, so a failed comparison prints each field
// by name. socketsInUse is cast to int so that a byte-sized mask prints as a number.
inline void PrintTo(const HistoryLine &line, std::ostream *out)
{
    *out << "{record " << line.record << ", start ";
    PrintTo(line.start, out);
    *out << ", station ";
    PrintTo(line.station, out);
    *out << ", ending ";
    PrintTo(line.ending, out);
    *out << ", operation ";
    PrintTo(line.operation, out);
    *out << ", paths ";
    PrintTo(line.paths, out);
    *out << ", good " << line.good << ", failed " << line.failed << ", durationMs " << line.durationMs
         << ", socketsInUse " << int(line.socketsInUse) << ", job ";
    // A run with no job prints "none", which keeps it apart from a job whose name and hash are
    // empty.
    if (line.job) {
        PrintTo(line.job->name, out);
        *out << ' ';
        PrintTo(line.job->sha256, out);
    } else {
        *out << "none";
    }
    *out << '}';
}

namespace {

// A line as the program writes it: Korean and escaped file names, a failed socket, a read-back.
QByteArray writtenLine()
{
    RunRecord record;
    // The start is in a +09:00 zone, and the end is 4321 ms later, which the reader reports as
    // durationMs.
    record.start = QDateTime(QDate(2026, 12, 15), QTime(9, 30), QTimeZone(9 * 3600));
    record.end = record.start.addMSecs(4321);
    record.login = QStringLiteral("작업자");
    record.station = QStringLiteral("라인 2 \"B\"");
    record.operation = QStringLiteral("Auto");
    // The quotes, backslash, tab and newline in these paths go through the writer's escaping and
    // must come back unchanged.
    record.files = {{QStringLiteral("/lines/펌웨어 \"v2\"\\boot.bin"), 1000, 2, 0x1234ABCD},
                    {QStringLiteral("/lines/탭\t줄\n.hex"), 10, 0, 1}};
    // Sockets 0 and 2 are in use, giving the mask 0b101. One is good and one failed, and the
    // unused socket counts as neither.
    record.sockets = {{true, 0x4F, RunRecord::Result::Good, {}, {}, 0x1234ABCD},
                      {false, {}, RunRecord::Result::Unfinished, {}, {}, {}},
                      {true,
                       0x4F,
                       RunRecord::Result::Failed,
                       QStringLiteral("Verify"),
                       {{0x3E, 0x7B}},
                       {},
                       RunRecord::ReadBack::Differs,
                       RunRecord::Difference{0x40, 0x12, 0x13}}};
    record.job = RunRecord::Job{QStringLiteral("컨트롤러 \"rev C\""), QString(64, QLatin1Char('f'))};
    record.ending = RunRecord::Ending::Failed;
    QByteArray line = record.toLine();
    // Drops the newline that ends each written record, so the reader is given just the JSON
    // object.
    line.chop(1);
    return line;
}

TEST(HistoryLineTest, ReadsEveryFieldOfALineTheProgramWrites)
{
    HistoryLineReader reader;
    const auto line = reader.read(writtenLine());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->record, RunRecord::kFormat);
    EXPECT_EQ(line->start, "2026-12-15T09:30:00.000+09:00");
    EXPECT_EQ(line->station, "라인 2 \"B\"");
    EXPECT_EQ(line->ending, "failed");
    EXPECT_EQ(line->operation, "Auto");
    EXPECT_EQ(line->paths, QStringList({"/lines/펌웨어 \"v2\"\\boot.bin", "/lines/탭\t줄\n.hex"}));
    EXPECT_EQ(line->good, 1);
    EXPECT_EQ(line->failed, 1);
    EXPECT_EQ(line->durationMs, 4321);
    EXPECT_EQ(line->socketsInUse, 0b101);
    EXPECT_EQ(line->job, (HistoryJob{QStringLiteral("컨트롤러 \"rev C\""), QString(64, QLatin1Char('f'))}));
}

// What lines the program never writes read as: the JSON's values, and for a field of another type,
// or a number that is no whole number of the field, empty, zero or false.
TEST(HistoryLineTest, ReadsAnyJsonObjectAsItsValues)
{
    // Each row pairs a line with a function that fills in, starting from a default HistoryLine,
    // the values that line is expected to read as.
    const struct {
        const char *line;
        void (*fill)(HistoryLine &);
    } cases[] =
        {
            {"{}", [](HistoryLine &) {}},
            {" { \"record\" : 1 ,\t\"start\":\"s\\/\\b\\f\\n\\r\\t\",\"x\":[{\"a\":[null,true,false,-12,{}]},[]] } \r",
             [](HistoryLine &f) {
        // The unknown key "x" is skipped whatever it nests. The escapes \/ \b \f \n \r \t decode
        // to their characters.
        f.record = 1;
        f.start = "s/\b\f\n\r\t";
             }},
            {R"({"operation":"Pr\u006Fgram \uD83D\uDD25 \u00e9\u0000","rec\u006Frd":1})",
             [](HistoryLine &f) {
        f.record = 1;
        f.operation = QStringLiteral("Program 🔥 é") + QChar(0);
             }},
      {"{\"operation\":\"\xF0\x9F\x94\xA5 \xEC\x9E\x91\xE2\x82\xAC\xC3\xA9\x7F\"}",
       [](HistoryLine &f) { f.operation = QStringLiteral("🔥 작€é\x7F"); }},
      // A mark at a text's start is a character of the text; before the line, a file's mark.
        {"{\"operation\":\"\xEF\xBB\xBFx\"}",
         [](HistoryLine &f) { f.operation = QChar(0xFEFF) + QStringLiteral("x"); }},
      {"\xEF\xBB\xBF{\"record\":1}", [](HistoryLine &f) { f.record = 1; }},
      {R"({"sockets":[{"inUse":true,"socket":"PACK-6"},{"socket":"PACK-7","inUse":true},{"socket":"MASTER"},
             {"socket":"MAST\u0045R","inUse":true},{"socket":"PACK-2","inUse":1},{"socket":1,"inUse":true},"MASTER"]})",
       [](HistoryLine &f) { f.socketsInUse = 0b1000001; }},
      {R"({"files":[{},{"path":"","path2":"x"},"a.bin",{"path":3},{"path":"b.bin"}]})",
       [](HistoryLine &f) {
        // Each files entry keeps its place even when it isn't an object, lacks a path, or has a
        // non-string path, so five entries give five paths, four of them empty.
        f.paths = {"", "", "", "", "b.bin"};
       }},
        {R"({"files":{"path":"a"},"totals":[1],"sockets":{"socket":"MASTER","inUse":true}})", [](HistoryLine &) {}},
        {R"({"record":"1","start":1,"ending":true,"operation":null,"durationMs":"5","totals":{"good":true}})",
         [](HistoryLine &) {}},
        // Whole numbers in any form; fractions and numbers past the field's range read as zero.
        {R"({"record":1.0,"totals":{"good":1e1,"failed":-2.5E+0},"durationMs":1E3})",
         [](HistoryLine &f) {
        // 1.0, 1e1 and 1E3 are whole numbers and read as 1, 10 and 1000. -2.5E+0 is a fraction, so
        // failed stays zero.
        f.record = 1;
        f.good = 10;
        f.durationMs = 1000;
         }},
        {R"({"record":2147483648,"totals":{"good":-2147483648,"failed":-0},"durationMs":999999999999999999})",
         [](HistoryLine &f) {
        // 2147483648 is one past int's maximum, so record stays zero. -2147483648 is exactly int's
        // minimum and fits, and -0 reads as zero.
        f.good = std::numeric_limits<int>::min();
        f.durationMs = 999999999999999999;
         }},
        {R"({"record":1999999.999999999999,"durationMs":-9223372036854775808})",
         [](HistoryLine &f) {
        // 1999999.999999999999 reads as 2000000, its nearest double, so it counts as whole.
        // -9223372036854775808 is exactly qint64's minimum.
        f.record = 2000000;
        f.durationMs = std::numeric_limits<qint64>::min();
         }},
        {R"({"record":123456789012345678901234567890,"durationMs":9223372036854775808,"x":1e-400})",
         [](HistoryLine &) {}},
        // A field given twice reads as the last, whatever its type.
        {R"({"record":1,"record":2,"operation":"a","operation":"b"})",
         [](HistoryLine &f) {
        // A repeated key overwrites the earlier value.
        f.record = 2;
        f.operation = "b";
         }},
        {R"({"record":1,"record":"1","files":[{"path":"a","path":"b"}],"files":[{"path":"c"},{"path":"d","path":1}]})",
         [](HistoryLine &f) {
        // The second files array replaces the first. In that array, {"path":"d","path":1} ends on
        // a number, so its path is empty. The last record is the string "1", so record stays zero.
        f.paths = {"c", ""};
         }},
        {R"({"totals":{"good":1,"failed":2},"totals":{"failed":3,"failed":4}})", [](HistoryLine &f) { f.failed = 4; }},
        {R"({"sockets":[{"socket":"MASTER","inUse":true,"inUse":false},{"inUse":true,"socket":"x","socket":"PACK-1"}]})",
         [](HistoryLine &f) { f.socketsInUse = 0b10; }},
        {R"({"sockets":[{"socket":"MASTER","inUse":true}],"sockets":[]})", [](HistoryLine &) {}},
        // A job object, even an odd one, names a job; null or another type is a run of no job.
        {R"({"job":{"sha256":"9f86","name":"A","x":[1]}})",
         [](HistoryLine &f) {
        // Unknown keys inside job are skipped, and the order of its fields does not matter.
        f.job = HistoryJob{"A", "9f86"};
         }},
        {R"({"job":{}})", [](HistoryLine &f) { f.job = HistoryJob(); }},
        {R"({"job":{"name":1,"sha256":null}})", [](HistoryLine &f) { f.job = HistoryJob(); }},
        {R"({"job":null})", [](HistoryLine &) {}}, {R"({"job":"A"})", [](HistoryLine &) {}},
        {R"({"job":["A","9f86"]})", [](HistoryLine &) {}}, {R"({"job":{"name":"A"},"job":null})", [](HistoryLine &) {}},
        {R"({"job":null,"job":{"name":"B","name":"C"}})",
         [](HistoryLine &f) {
        // A null job followed by an object reads as that object. Inside it the last name wins, and
        // the missing sha256 reads as empty.
        f.job = HistoryJob{"C", ""};
         }},
        };
    // One reader serves every row, so a value carried over from an earlier row would break a later
    // row's match.
    HistoryLineReader reader;
    for (const auto &c : cases) {
        HistoryLine expected;
        c.fill(expected);
        EXPECT_EQ(reader.read(c.line), expected) << c.line;
    }
}

TEST(HistoryLineTest, DamagedLinesAndOtherJsonReadAsNothing)
{
    // Counting the outer object, nested holds 64 levels and reads, while tooDeep's 65 is refused.
    // deepFile reaches 64 through files, its object and 61 arrays; tooDeepFile reaches 65.
    const QByteArray nested = "{\"a\":" + QByteArray(63, '[') + QByteArray(63, ']') + "}";
    const QByteArray tooDeep = "{\"a\":" + QByteArray(64, '[') + QByteArray(64, ']') + "}";
    const QByteArray deepFile =
        "{\"files\":[{\"path\":\"a\",\"x\":" + QByteArray(61, '[') + QByteArray(61, ']') + "}]}";
    const QByteArray tooDeepFile =
        "{\"files\":[{\"path\":\"a\",\"x\":" + QByteArray(62, '[') + QByteArray(62, ']') + "}]}";
    HistoryLineReader reader;
    // An object holding only an unknown key reads as a default HistoryLine, not as nothing.
    EXPECT_EQ(reader.read(nested), HistoryLine());
    const auto file = reader.read(deepFile);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->paths, QStringList{"a"});

    const QByteArray cases[] = {
        "",
        " \t\r",
        R"({"record":1,"start":"2026-12-15T09:30:00+09:00","oper)",
        R"({"record":1)",
        R"({"record":1} x)",
        R"({"record":1}})",
        R"({}{})",
        QByteArray("{\"record\":1}\0", 13),
        R"({"record":01})",
        R"({"record":-})",
        R"({"record":1,})",
        R"({"options":{"a":tru}})",
        R"({"options":{"a":nul}})",
        R"({"options":[1 2]})",
        R"({"options":[1,2}})",
        R"({"job":{"name":"A","sha256":tru}})",
        R"({"job":{"name":"A"})",
        R"({"x":1e400})",
        R"({"x":"\x"})",
        "{\"operation\":\"tab\there\"}",
        R"({"x":"\u12"})",
        "{\"operation\":\"\xC0\xAF\"}",
        "{\"operation\":\"\xED\xA0\x80\"}",
        "{\"operation\":\"\xF4\x90\x80\x80\"}",
        "{\"operation\":\"\x80\"}",
        "{\"operation\":\"\xEC\x9E\"}",
        "{\"x\":\"a\xFF\"}",
        R"([1,2,3])",
        R"("record")",
        "1",
        "null",
        "not json at all",
        QByteArray(100000, '['),
        tooDeep,
        tooDeepFile,
    };
    // left(80) keeps the failure message short for the 100000-bracket case.
    for (const QByteArray &line : cases)
        EXPECT_FALSE(reader.read(line)) << line.left(80).toStdString();
}

// simdjson reads past a text's end: the reader gives each line padding of its own, so what an
// earlier, longer or damaged line left behind changes nothing.
TEST(HistoryLineTest, AReaderReadsEachLineAsAFreshOneDoes)
{
    const QByteArray written = writtenLine();
    // Valid lines, cut lines and a heavily padded line are mixed, so a shorter line is read after
    // a longer one has filled the reader's buffer.
    const QByteArray lines[] = {
        written,
        R"({"record":7})",
        R"({"record":1,"files":[{"path":"a"}],"oper)",
        R"({"record":12)",
        R"({"durationMs":3})",
        written.left(written.size() / 2),
        written,
        QByteArray(200000, ' ') + R"({"record":5})",
        R"({"record":4})",
    };
    HistoryLineReader reader;
    // Each result is compared with what a new reader gives for the same line, so any state held by
    // the reused reader would show.
    for (const QByteArray &line : lines)
        EXPECT_EQ(reader.read(line), HistoryLineReader().read(line)) << line.left(80).toStdString();
    // A line cut from a longer one ends where the view ends, not where the bytes behind it do.
    const QByteArray two = R"({"record":1}{"record":2})";
    // first(12) is exactly {"record":1}, and the reader must not see the {"record":2} right after
    // it in memory.
    const auto first = reader.read(QByteArrayView(two).first(12));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->record, 1);
    // Without its closing brace the written line is cut and reads as nothing, even though the
    // brace sits in memory just past the view.
    EXPECT_EQ(reader.read(QByteArrayView(written).first(written.size() - 1)), std::nullopt);
}

} // namespace
