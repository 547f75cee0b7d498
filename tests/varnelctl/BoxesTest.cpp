// Several boxes on one PC: listed, chosen by serial, refused without a choice, worked at once.
#include "tests/varnelctl/CtlFixture.h"

#include "platform/BoxLock.h"

#include <QJsonArray>

#include <algorithm>

class VarnelctlBoxes : public CtlFixture {
protected:
    void SetUp() override
    {
        CtlFixture::SetUp();
        // Every test here runs against three simulated boxes, SIM-A, SIM-B and SIM-C.
        ASSERT_TRUE(simulated.setBoxes(kSerials));
    }

    void expectNoBoxTouched() const
    {
        // Each box logs requests under its serial, so three empty logs mean the command opened
        // none of them.
        for (const QString &serial : kSerials)
            EXPECT_TRUE(simulated.requests(serial).isEmpty()) << serial.toStdString();
    }

    const QStringList kSerials{"SIM-A", "SIM-B", "SIM-C"};
};

TEST_F(VarnelctlBoxes, ListNamesEveryBoxWithoutOpeningOne)
{
    const Ended plain = run({"list"});
    EXPECT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    // One line per box in the order set: serial, two spaces, location.
    EXPECT_EQ(plain.out, "SIM-A  simulated 1\nSIM-B  simulated 2\nSIM-C  simulated 3\n");

    const Ended json = run({"list", "--json"});
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_EQ(json.json()["boxes"].toArray(),
              (QJsonArray{QJsonObject{{"serial", "SIM-A"}, {"location", "simulated 1"}},
                          QJsonObject{{"serial", "SIM-B"}, {"location", "simulated 2"}},
                          QJsonObject{{"serial", "SIM-C"}, {"location", "simulated 3"}}}));
    expectNoBoxTouched();
}

TEST_F(VarnelctlBoxes, ADeviceCommandAmongSeveralBoxesNeedsOneChosen)
{
    // With several boxes and no choice, the command stops with exit code 2 and result usage. The
    // error lists every box so the operator can pick one.
    const Ended refused = run({"program", "--json", file("fw.bin", 3000)});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.json()["result"].toString(), "usage");
    EXPECT_EQ(refused.json()["error"].toString(),
              "Several boxes are connected; choose one with --box SERIAL or VARNEL_BOX: SIM-A (simulated 1), "
              "SIM-B (simulated 2), SIM-C (simulated 3).");

    // An unknown serial exits with 3, apart from the usage error, and the message also lists the
    // boxes that are connected.
    const Ended unknown = run({"identify", "--json", "--box", "SIM-Z"});
    EXPECT_EQ(unknown.exitCode, 3);
    EXPECT_TRUE(unknown.err.contains("No box with the serial SIM-Z is connected; connected: SIM-A (simulated 1), "
                                     "SIM-B (simulated 2), SIM-C (simulated 3)."))
        << unknown.err.toStdString();
    expectNoBoxTouched();
}

TEST_F(VarnelctlBoxes, TheOptionOrTheVariableChoosesTheBoxWorked)
{
    const Ended byOption = run({"identify", "--json", "--box", "SIM-B"});
    EXPECT_EQ(byOption.exitCode, 0) << byOption.err.toStdString();
    EXPECT_EQ(byOption.json()["box"].toObject()["serial"].toString(), "SIM-B");
    EXPECT_EQ(simulated.requests("SIM-B"), QStringList{"f0 00"});

    // The option wins over the variable.
    for (const auto &[arguments, worked] : {std::pair{QStringList{"identify"}, QString("SIM-C")},
                                            std::pair{QStringList{"identify", "--box", "SIM-B"}, QString("SIM-B")}}) {
        // Each pass starts varnelctl directly so VARNEL_BOX=SIM-C can join the fixture's
        // environment. The first pass has only the variable and lands on SIM-C; the second adds
        // --box SIM-B, which wins.
        QProcess process;
        QProcessEnvironment env = environment();
        env.insert("VARNEL_BOX", "SIM-C");
        process.setProcessEnvironment(env);
        process.start(ctlPath(), arguments);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_EQ(
            process.readAllStandardOutput(),
            QStringLiteral("Box %1: device 0x0005 ORIOLE-128K, firmware 1.02 (simulated box)\n").arg(worked).toUtf8());
    }
    EXPECT_EQ(simulated.requests("SIM-C"), QStringList{"f0 00"});
    // Two requests for SIM-B: one from the --box run above and one from the loop's second pass.
    EXPECT_EQ(simulated.requests("SIM-B").size(), 2);
    EXPECT_TRUE(simulated.requests("SIM-A").isEmpty());
}

// Two test stands' worth of work on one PC: each box programmed by its own varnelctl at the same
// time, each run kept in its own record naming its box.
TEST_F(VarnelctlBoxes, TwoBoxesAreProgrammedAtOnceAndEachRunIsKept)
{
    // 500 microseconds per reply keeps each run long enough for the two to overlap.
    ASSERT_TRUE(simulated.setScenario(R"({"latencyUs": 500})"));
    const QString firmware = file("fw.bin", 20000);
    QProcess first;
    QProcess second;
    // Both processes are started before either is waited on, so they run at the same time, each
    // bound to its own box.
    start(first, {"program", "--quiet", "--box", "SIM-A", firmware});
    start(second, {"program", "--quiet", "--box", "SIM-B", firmware});
    ASSERT_TRUE(first.waitForFinished(120000));
    ASSERT_TRUE(second.waitForFinished(120000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

    QStringList serials;
    // Each run leaves a record, which must be a Program with seven good sockets that names its
    // box.
    for (const QJsonObject &record : records()) {
        EXPECT_EQ(record["operation"].toString(), "Program");
        EXPECT_EQ(record["totals"].toObject()["good"].toInt(), 7);
        serials << record["box"].toObject()["serial"].toString();
    }
    // The two runs finish in no fixed order, so the serials are sorted before comparing.
    std::sort(serials.begin(), serials.end());
    EXPECT_EQ(serials, QStringList({"SIM-A", "SIM-B"}));
    EXPECT_TRUE(simulated.requests("SIM-C").isEmpty());
}

TEST_F(VarnelctlBoxes, ABoxAnotherProgramHoldsIsRefusedWithFiveAndTheOthersWork)
{
    BoxLock other;
    other.forBox("SIM-A");
    // A lock on SIM-A held by this test process stands for another program using that box.
    ASSERT_TRUE(other.tryAcquire());
    const Ended refused = run({"identify", "--json", "--box", "SIM-A"});
    // Exit code 5 and result in-use, and SIM-A receives no request.
    EXPECT_EQ(refused.exitCode, 5);
    EXPECT_EQ(refused.json()["result"].toString(), "in-use");
    EXPECT_TRUE(refused.err.contains("the box is in use by")) << refused.err.toStdString();
    EXPECT_TRUE(simulated.requests("SIM-A").isEmpty());

    // The lock is per box: SIM-B still works while SIM-A is held.
    EXPECT_EQ(run({"identify", "--box", "SIM-B"}).exitCode, 0);
}
