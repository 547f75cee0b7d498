/*
 * Checks shippedRow, which turns one records line plus the shipping station's name into a JSON row
 * of database columns, or yields nothing for a line it rejects.
 */
#include "records/LineShipping.h"
#include "tests/support/QtPrinters.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {
// Parses the shipped row back into an object, or gives an empty object when the line is rejected,
// so later lookups read as missing.
QJsonObject rowOf(const char *line)
{
    const auto row = shippedRow(QByteArrayView(line), QStringLiteral("here"));
    return row ? QJsonDocument::fromJson(*row).object() : QJsonObject();
}
} // namespace

// A record of format 2 ships with its own id and station; one of format 1 with an id made from its
// bytes, the same on every station and every sync, and the station that ships it.
TEST(ShippedRowTest, RecordsOfBothFormatsGetTheirColumns)
{
    const QJsonObject second = rowOf(R"({"record":2,"id":"5b0e4c1e-7d8a-4f3e-9c1a-2f6d3b8e4a10","station":"B",)"
                                     R"("start":"2026-12-15T23:30:00.000+09:00","end":"x","operation":"Auto",)"
                                     R"("ending":"finished","totals":{"good":6,"failed":1},)"
                                     R"("job":{"name":"Lot 7","sha256":"ab"},"image":{"name":"ORIOLE-128K"},)"
                                     R"("box":{"serial":"Q1"}})");
    EXPECT_EQ(second["id"].toString(), "5b0e4c1e-7d8a-4f3e-9c1a-2f6d3b8e4a10");
    EXPECT_EQ(second["station"].toString(), "B");
    EXPECT_EQ(second["day"].toString(), "2026-12-15"); // the station's day, not UTC's
    // An end that is not a timestamp ships as null rather than rejecting the record.
    EXPECT_TRUE(second["end"].isNull());
    // Totals, job, image name and box serial are lifted into top-level columns, while the whole
    // record stays under the record key.
    EXPECT_EQ(second["good"].toInt(), 6);
    EXPECT_EQ(second["failed"].toInt(), 1);
    EXPECT_EQ(second["job"].toString(), "Lot 7");
    EXPECT_EQ(second["jobSha256"].toString(), "ab");
    EXPECT_EQ(second["image"].toString(), "ORIOLE-128K");
    EXPECT_EQ(second["boxSerial"].toString(), "Q1");
    EXPECT_EQ(second["record"]["operation"].toString(), "Auto");

    const char *old = R"({"record":1,"start":"2026-12-15T08:00:00+09:00","operation":"Program","ending":"failed"})";
    const QJsonObject first = rowOf(old);
    EXPECT_EQ(first["station"].toString(), "here");
    // 36 characters is the text length of a UUID. The same line gives the same id, and a start one
    // second later gives a different one.
    EXPECT_EQ(first["id"].toString().size(), 36);
    EXPECT_EQ(first["id"], rowOf(old)["id"]);
    EXPECT_NE(first["id"], rowOf(R"({"record":1,"start":"2026-12-15T08:00:01+09:00"})")["id"]);
    EXPECT_TRUE(first["job"].isNull());
}

TEST(ShippedRowTest, LinesTheDatabaseCantHoldAreDamaged)
{
    // Rejects an empty line, non-JSON, a non-object, a format 2 record with no fields, an
    // unreadable start, and an operation holding a NUL character.
    for (const char *line : {"", "garbage", "[1,2]", R"({"record":2})", R"({"start":"noon"})",
                             R"({"start":"2026-12-15T08:00:00+09:00","operation":"a\u0000b"})"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(shippedRow(QByteArrayView(line), QStringLiteral("here")));
    }
}
