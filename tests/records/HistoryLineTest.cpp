#include "records/HistoryLine.h"
#include "records/RunRecord.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// A line as the program writes it: Korean and escaped file names, a failed socket, a read-back.
QByteArray writtenLine()
{
    RunRecord record;
    record.start = QDateTime(QDate(2026, 12, 15), QTime(9, 30), QTimeZone(9 * 3600));
    record.end = record.start.addMSecs(4321);
    record.login = QStringLiteral("작업자");
    record.operation = QStringLiteral("Auto");
    record.files = {{QStringLiteral("/lines/펌웨어 \"v2\"\\boot.bin"), 1000, 2, 0x1234ABCD}};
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
    record.ending = RunRecord::Ending::Failed;
    QByteArray line = record.toLine();
    line.chop(1);
    return line;
}

TEST(HistoryLineTest, QuickReaderGivesWhatQJsonDocumentGives)
{
    const auto json = jsonHistoryLine(writtenLine());
    ASSERT_TRUE(json);
    EXPECT_EQ(json->record, 1);
    EXPECT_EQ(json->start, "2026-12-15T09:30:00.000+09:00");
    EXPECT_EQ(json->paths, QStringList{"/lines/펌웨어 \"v2\"\\boot.bin"});
    EXPECT_EQ(json->good, 1);
    EXPECT_EQ(json->failed, 1);
    EXPECT_EQ(json->durationMs, 4321);
    EXPECT_EQ(json->socketsInUse, 0b101);
    EXPECT_EQ(quickHistoryLine(writtenLine()), json);

    const char *const plainForms[] = {
        " { \"record\" : 1 ,\t\"start\":\"s\\/\\b\\f\\n\\r\\t\",\"x\":[{\"a\":[null,true,false,-12,{}]},[]] } \r",
        R"({"sockets":[{"inUse":true,"socket":"PACK-6"},{"socket":"PACK-7","inUse":true},{"socket":"MASTER"}]})",
        R"({"files":[{},{"path":"","path2":"x"}],"totals":{"failed":-3,"good":2147483647},"durationMs":999999999999999})",
        "{\"operation\":\"\xF0\x9F\x94\xA5 \xEC\x9E\x91\xE2\x82\xAC\xC3\xA9\x7F\"}",
        "{}",
    };
    for (const char *line : plainForms) {
        const auto quick = quickHistoryLine(line);
        EXPECT_TRUE(quick) << line;
        EXPECT_EQ(quick, jsonHistoryLine(line)) << line;
    }
}

TEST(HistoryLineTest, QuickReaderLeavesAnythingElseToQJsonDocument)
{
    const struct {
        const char *line;
        bool json; // whether QJsonDocument reads it as an object
    } cases[] = {
        {R"({"operation":"Pr\u006Fgram"})", true},
        {R"({"durationMs":1.5})", true},
        {R"({"durationMs":1e3})", true},
        {R"({"durationMs":-0})", true},
        {R"({"durationMs":1234567890123456})", true},
        {R"({"record":2147483648})", true},
        {R"({"record":"1"})", true},
        {R"({"record":1,"record":2})", true},
        {R"({"totals":{"good":1,"good":2}})", true},
        {R"({"files":[{"path":"a","path":"b"}]})", true},
        {R"({"files":["a.bin"]})", true},
        {R"({"files":{"path":"a"}})", true},
        {R"({"sockets":[{"socket":"MASTER","inUse":1}]})", true},
        {R"({"sockets":[{"socket":"MAST\u0045R","inUse":true}]})", true},
        {"{\"operation\":\"tab\there\"}", true},
        {R"({"operation":"\x"})", true},
        {R"({"record":1,"start":"2026-12-15T09:30:00+09:00","oper)", false},
        {R"({"record":01})", false},
        {R"({"record":1} x)", false},
        {R"([1,2,3])", false},
        {"not json at all", false},
        {"{\"operation\":\"\xC0\xAF\"}", false},
        {"{\"operation\":\"\xED\xA0\x80\"}", false},
        {"{\"operation\":\"\xF4\x90\x80\x80\"}", false},
        {"{\"operation\":\"\x80\"}", false},
        {"{\"operation\":\"\xEC\x9E\"}", false},
        {"", false},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(quickHistoryLine(c.line)) << c.line;
        EXPECT_EQ(bool(jsonHistoryLine(c.line)), c.json) << c.line;
    }
    const QByteArray deep = "{\"a\":" + QByteArray(40, '[') + QByteArray(40, ']') + "}";
    EXPECT_FALSE(quickHistoryLine(deep));
    EXPECT_TRUE(jsonHistoryLine(deep));
}

} // namespace
