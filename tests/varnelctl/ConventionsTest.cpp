// What scripts rely on whatever the command: the version, one JSON object for every outcome, one
// shape of the box.
#include "tests/varnelctl/CtlFixture.h"

#include "platform/ProductVersion.h"

using VarnelctlConventions = CtlFixture;

TEST_F(VarnelctlConventions, VersionIsOneLineAndZero)
{
    const Ended plain = run({"--version"});
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_EQ(plain.out, "varnelctl " + productVersionText().toUtf8() + "\n");

    const Ended json = run({"--version", "--json"});
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_EQ(json.json()["version"].toString(), productVersionText());
    EXPECT_TRUE(simulated.requests().isEmpty());
}

// Usage errors found by the parser, by the command and before any command: each prints exactly one
// JSON object naming the error, and the box is never touched.
TEST_F(VarnelctlConventions, EveryOutcomeIsOneJsonObject)
{
    const QString firmware = file("fw.bin", 3000);
    const struct {
        QStringList arguments;
        int status;
    } cases[] = {
        {{"--json"}, 2},
        {{"frobnicate", "--json"}, 2},
        {{"identify", "--bogus", "--json"}, 2},
        {{"identify", "extra", "--json"}, 2},
        {{"program", "--json"}, 2},
        {{"program", "--erase", "some", "--json", firmware}, 2},
        {{"program", "--no-verify", "--checksum", "--json", firmware}, 2},
        {{"identify", "--help", "--json"}, 0},
        {{"--help", "--json"}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Ended ended = run(c.arguments);
        EXPECT_EQ(ended.exitCode, c.status);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(ended.out, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << ended.out.toStdString();
        EXPECT_TRUE(document.isObject());
        EXPECT_EQ(ended.out.count('\n'), 1);
        EXPECT_EQ(document["exitCode"].toInt(), c.status);
        if (c.status == 2) {
            EXPECT_EQ(document["result"].toString(), "usage");
            EXPECT_FALSE(document["error"].toString().isEmpty());
        }
    }
    EXPECT_TRUE(simulated.requests().isEmpty());
}

// identify, program and the record show the box alike, and a box that runs other firmware is
// named in the result that refuses it.
TEST_F(VarnelctlConventions, TheBoxHasOneShapeEverywhere)
{
    const QJsonObject box{
        {"serial", "SIM"}, {"number", 5}, {"name", "ORIOLE-128K"}, {"version", "1.02"}, {"simulated", true}};
    EXPECT_EQ(run({"identify", "--json"}).json()["box"].toObject(), box);
    const Ended programmed = run({"program", "--json", "--quiet", file("fw.bin", 3000)});
    EXPECT_EQ(programmed.exitCode, 0) << programmed.err.toStdString();
    EXPECT_EQ(programmed.json()["box"].toObject(), box);
    ASSERT_FALSE(records().isEmpty());
    EXPECT_EQ(records().last()["box"].toObject(), box);

    const Ended other = run({"blank-check", "--json", "--image", image("oriole-103.bin", 0x0005, 0x0103)});
    EXPECT_EQ(other.exitCode, 4);
    EXPECT_EQ(other.json()["box"].toObject(), box);
}
