/*
 * Drives varnelctl's load command and the --image and --load options of blank-check against the
 * simulated box, checking exit codes, the --json result, what identify reports afterwards and
 * which requests reached the box. The simulator keeps every request across runs, so tests take the
 * request count before a run and look only at what follows it. The last test checks that each box
 * message reaches the JSON result with English beside it, and reaches standard error as one line.
 */
#include "tests/varnelctl/CtlFixture.h"

#include <QJsonArray>

// The default box runs ORIOLE-128K (0x0005) 1.02.
class VarnelctlLoad : public CtlFixture {
protected:
    // Searches only the requests recorded from index from onward; callers pass the count taken
    // before a run, so a request from an earlier run can't satisfy the check, while the default 0
    // searches the whole history.
    bool sentUpdateStart(qsizetype from = 0) const { return simulated.requests().mid(from).contains("f1 00"); }
};

TEST_F(VarnelctlLoad, LoadWritesAnotherVersionAndLeavesTheSameAloneUnlessForced)
{
    // Device 0x0005 matches the box and version 0x0103 is shown as 1.03, so this image differs
    // from the box's 1.02 only in version.
    const QString newer = image("oriole-103.bin", 0x0005, 0x0103);
    const Ended loaded = run({"load", newer, "--json"});
    EXPECT_EQ(loaded.exitCode, 0) << loaded.err.toStdString();
    EXPECT_TRUE(loaded.json()["loaded"].toBool());
    EXPECT_EQ(loaded.json()["box"].toObject()["version"].toString(), "1.02");
    EXPECT_EQ(loaded.json()["image"].toObject()["version"].toString(), "1.03");
    EXPECT_EQ(run({"identify"}).out, "Box SIM: device 0x0005 ORIOLE-128K, firmware 1.03 (simulated box)\n");

    qsizetype before = simulated.requests().size();
    const Ended same = run({"load", newer, "--json"});
    EXPECT_EQ(same.exitCode, 0);
    EXPECT_FALSE(same.json()["loaded"].toBool());
    // A matching version loads nothing and sends none of the requests sentUpdateStart looks for.
    EXPECT_FALSE(sentUpdateStart(before));

    before = simulated.requests().size();
    const Ended forced = run({"load", newer, "--force", "--json"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err.toStdString();
    EXPECT_TRUE(forced.json()["loaded"].toBool());
    EXPECT_TRUE(sentUpdateStart(before));

    EXPECT_EQ(run({"load", dir.filePath("missing.bin")}).exitCode, 2);
    // A missing path and a 3-byte file are both refused with 2.
    EXPECT_EQ(run({"load", file("short.bin", 3)}).exitCode, 2);
}

TEST_F(VarnelctlLoad, ImageOptionRefusesAnotherVersionWithFourOrLoadsItWithLoad)
{
    const QString newer = image("oriole-103.bin", 0x0005, 0x0103);
    const Ended refused = run({"blank-check", "--image", newer, "--json"});
    EXPECT_EQ(refused.exitCode, 4) << refused.err.toStdString();
    EXPECT_EQ(refused.json()["result"].toString(), "other-firmware");
    // The refusal leaves exactly one recorded request, so the box was asked nothing further.
    EXPECT_EQ(simulated.requests(), QStringList({"f0 00"}));

    const Ended other = run({"blank-check", "--image", image("kv208.bin", 0x0001, 0x0100)});
    EXPECT_EQ(other.exitCode, 4);
    EXPECT_FALSE(sentUpdateStart());

    const Ended loaded = run({"blank-check", "--image", newer, "--load", "--json"});
    EXPECT_EQ(loaded.exitCode, 0) << loaded.err.toStdString();
    EXPECT_TRUE(loaded.json()["loaded"].toBool());
    EXPECT_TRUE(sentUpdateStart());

    const qsizetype before = simulated.requests().size();
    const Ended matching = run({"blank-check", "--image", newer, "--json"});
    EXPECT_EQ(matching.exitCode, 0) << matching.err.toStdString();
    EXPECT_FALSE(sentUpdateStart(before));

    EXPECT_EQ(run({"blank-check", "--load"}).exitCode, 2);
}

// A script reads every message in English, and the text the box's program shows beside it.
TEST_F(VarnelctlLoad, MessagesCarryTheirEnglishBesideTheTextAsShown)
{
    const Ended refused = run({"blank-check", "--image", image("oriole-103.bin", 0x0005, 0x0103), "--json"});
    EXPECT_EQ(refused.exitCode, 4);
    const QString question =
        QStringLiteral("Varnel의 버전은 1.02\r\nPC Program의 버전은 1.03\r\n업데이트 하시겠습니까?");
    const QString english =
        QStringLiteral("The box runs firmware version 1.02. The image is version 1.03. Load the image into the box?");
    EXPECT_EQ(refused.json()["messages"].toArray(),
              QJsonArray({QJsonObject{{"text", question}, {"english", english}}}));
    // On standard error the question's CRLFs become spaces, and the answer given is shown as [No].
    EXPECT_EQ(QString::fromUtf8(refused.err),
              QStringLiteral(
                  "Version check: %1 (Varnel의 버전은 1.02 PC Program의 버전은 1.03 업데이트 하시겠습니까?) [No]\n")
                  .arg(english));

    const Ended erased = run({"erase-all", "--json", "--quiet"});
    EXPECT_EQ(erased.exitCode, 0);
    const QJsonObject message = erased.json()["messages"].toArray().at(0).toObject();
    EXPECT_TRUE(message["text"].toString().startsWith("Erase All Complete!\r\nErase All Time "))
        << erased.out.toStdString();
    EXPECT_TRUE(message["english"].toString().startsWith("Erase all complete. It took ")) << erased.out.toStdString();
    // One line, nothing else on standard error.
    EXPECT_TRUE(erased.err.startsWith("varnelctl: Erase all complete. It took ")) << erased.err.toStdString();
    EXPECT_TRUE(erased.err.contains(" (Erase All Complete! Erase All Time ")) << erased.err.toStdString();
    EXPECT_TRUE(erased.err.endsWith(" sec)\n")) << erased.err.toStdString();
    // The erase message's CRLF is flattened too, so the whole message fits on one line.
    EXPECT_EQ(erased.err.count('\n'), 1) << erased.err.toStdString();
}
