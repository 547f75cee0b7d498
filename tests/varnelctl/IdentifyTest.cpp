#include "tests/varnelctl/CtlFixture.h"

using Varnelctl = CtlFixture;

// The default box runs ORIOLE-128K 1.02.
TEST_F(Varnelctl, IdentifyNamesTheBoxsDeviceAndFirmware)
{
    const Ended plain = run({"identify"});
    EXPECT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    EXPECT_EQ(plain.out, "Box SIM: device 0x0005 ORIOLE-128K, firmware 1.02 (simulated box)\n");

    const Ended json = run({"identify", "--json"});
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_EQ(
        json.json()["box"].toObject(),
        (QJsonObject{
            {"serial", "SIM"}, {"number", 5}, {"name", "ORIOLE-128K"}, {"version", "1.02"}, {"simulated", true}}));
    EXPECT_EQ(json.json()["result"].toString(), "good");
    EXPECT_EQ(simulated.requests(), QStringList({"f0 00", "f0 00"}));
    EXPECT_TRUE(log().contains("START(\xE2\x98\x86). <Get Device Name & Version> Process\r\n"));
}

TEST_F(Varnelctl, BoxThatCantBeReachedEndsWithThree)
{
    ASSERT_TRUE(simulated.setScenario(R"({"latencyUs": 0, "faults": {"failWrite": 1}})"));
    const Ended ended = run({"identify", "--json"});
    EXPECT_EQ(ended.exitCode, 3);
    EXPECT_EQ(ended.json()["result"].toString(), "unreachable");
    EXPECT_TRUE(ended.err.contains("WriteUSB Error!"));

    QProcess noDriver;
    QProcessEnvironment env = environment();
    env.insert("VARNEL_DRIVER", dir.filePath("missing/libQuellink.so"));
    noDriver.setProcessEnvironment(env);
    noDriver.start(ctlPath(), {"identify"});
    ASSERT_TRUE(noDriver.waitForFinished(60000));
    EXPECT_EQ(noDriver.exitCode(), 3);
    EXPECT_TRUE(noDriver.readAllStandardError().contains("libQuellink.so"));
}

TEST_F(Varnelctl, UsageErrorsEndWithTwoAndHelpWithZero)
{
    for (const QStringList &arguments : {QStringList{}, QStringList{"frobnicate"}, QStringList{"identify", "extra"},
                                         QStringList{"identify", "--bogus"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Ended ended = run(arguments);
        EXPECT_EQ(ended.exitCode, 2);
        EXPECT_TRUE(ended.out.isEmpty());
    }
    const Ended overview = run({"--help"});
    EXPECT_EQ(overview.exitCode, 0);
    EXPECT_TRUE(overview.out.contains("read-master --address A --length N -o FILE"));
    const Ended identify = run({"identify", "--help"});
    EXPECT_EQ(identify.exitCode, 0);
    EXPECT_TRUE(identify.out.contains("Usage: "));
    EXPECT_TRUE(identify.out.contains("--json"));
    EXPECT_TRUE(simulated.requests().isEmpty());
}
