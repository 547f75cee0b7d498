#include "programming/DownloadEngine.h"

#include "tests/equipment/SimulatedBoxEnvironment.h"
#include "checksum/FileChecksum.h"
#include "tests/programming/RecordingDisplay.h"
#include "tests/support/Oriole128k.h"
#include "tests/support/RecordLines.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/TestFiles.h"

#include <QJsonArray>

// `varnelctl program --erase sectors --verify a.bin@0 b.bin@4 c.bin@6` with b.bin replaced by a
// larger file once the run is under way: the chips, the verify and the record hold the files as
// the run read them at its start.
TEST(HeldFiles, FileReplacedDuringTheRunChangesNeitherTheChipsNorTheRecord)
{
    SimulatedBoxEnvironment box;
    LinkDriver driver;
    ASSERT_TRUE(driver.bind({}, SimulatedBoxEnvironment::driverPath()));
    MessageLog log;
    ASSERT_TRUE(log.open(box.filePath("Varnel Log.txt")));
    ScriptedPrompter prompter;
    RecordingDisplay display;
    display.checksum = true;
    ResultTally tally;
    RecordKeeper records(box.filePath("records"));
    RunContext run(driver, log, prompter, "Varnel", display, tally, records);
    const CurrentDevice device = oriole128k();
    run.box = ConfirmedBox{{device.number, device.version}, device.name};
    run.options = RunOptions{0, 1, 1, 1, 0};

    const QByteArray a = patternBytes(20000);
    const QByteArray b = patternBytes(30000).toBase64().left(30000);
    const QByteArray c = patternBytes(5000);
    DownloadJob job;
    for (const auto &[name, bytes, sector] : {std::tuple{"a.bin", a, 0}, {"b.bin", b, 4}, {"c.bin", c, 6}}) {
        writeFile(box.filePath(name), bytes);
        job.append(box.filePath(name), sector);
    }
    // The seam: the first step line comes once the files are checked, before b.bin is programmed.
    display.onStepLine = [&](const QString &) {
        if (readFile(box.filePath("b.bin")) == b)
            writeFile(box.filePath("b.bin"), QByteArray(40000, 'x'));
    };
    downloadWorker(run, job, device);
    ASSERT_EQ(readFile(box.filePath("b.bin")), QByteArray(40000, 'x')) << "replaced during the run";

    for (const QString &text : display.texts)
        EXPECT_EQ(text, "Verify Complete  → OK!");
    constexpr int kSector = 16 * 1024;
    for (int socket = 0; socket < kSocketSlots; ++socket) {
        const QByteArray chip = readFile(box.statePath(QStringLiteral("socket-%1.bin").arg(socket)));
        EXPECT_EQ(chip.mid(0, a.size()), a) << socket;
        EXPECT_EQ(chip.mid(4 * kSector, b.size()), b) << socket;
        EXPECT_EQ(chip.mid(4 * kSector + b.size(), 16), QByteArray(16, char(0xFF))) << socket;
        EXPECT_EQ(chip.mid(6 * kSector, c.size()), c) << socket;
    }
    const QList<QJsonObject> kept = recordsIn(box.filePath("records"));
    ASSERT_EQ(kept.size(), 1);
    const QJsonObject file = kept[0]["files"].toArray()[1].toObject();
    EXPECT_EQ(file["size"].toInt(), b.size());
    EXPECT_EQ(file["checksum"].toString(),
              checksum::text(checksum::update(checksum::kInitial, b.constData(), size_t(b.size()))));
    EXPECT_EQ(kept[0]["ending"].toString(), "finished");
}
