#include "tests/varnelctl/CtlFixture.h"

#include "checksum/FileChecksum.h"
#include "tests/support/RecordFiles.h"

#include <QJsonArray>

// HEX and S-record files on the command line, on the default ORIOLE-128K box (16 KB sectors,
// 128 KB flash).
class VarnelctlRecordFiles : public CtlFixture {
protected:
    // 3000 bytes from 0x8100: inside sector 2, not on its start.
    static constexpr uint32_t kBase = 0x8100;

    static QByteArray image()
    {
        QByteArray bytes(3000, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 7 + 1);
        return bytes;
    }

    QByteArray chip(int socket) const
    {
        return readFile(simulated.statePath(QStringLiteral("socket-%1.bin").arg(socket)));
    }
};

// Record files go from their lowest address: they and a binary padded from the sector's start
// leave the same chips; each is recorded with its own size and checksum, as Tallwick shows it.
TEST_F(VarnelctlRecordFiles, HexSrecAndBinOfOneImageProgramTheSameChips)
{
    const QByteArray padded = QByteArray(int(kBase - 0x8000), char(0xFF)) + image();
    QByteArray expectedChip(128 * 1024, char(0xFF));
    expectedChip.replace(0x8000, padded.size(), padded);
    const QStringList arguments[] = {{file("app.hex", recordfiles::hexFile(kBase, image()))},
                                     {file("app.srec", recordfiles::srecFile(kBase, image()))},
                                     {file("app.bin", padded) + "@2"}};
    for (const QStringList &files : arguments) {
        SCOPED_TRACE(files.join(' ').toStdString());
        simulated.useNewState();
        const Ended ended = run(QStringList{"program", "--erase", "sectors", "--verify", "--json", "--quiet"} + files);
        EXPECT_EQ(ended.exitCode, 0) << ended.err.toStdString();
        const QJsonArray listed = ended.json()["files"].toArray();
        ASSERT_EQ(listed.size(), 1);
        const QByteArray &recorded = files[0].endsWith("@2") ? padded : image();
        EXPECT_EQ(listed[0]["startSector"].toInt(), 2);
        EXPECT_EQ(listed[0]["size"].toInt(), recorded.size());
        EXPECT_EQ(listed[0]["checksum"].toString(),
                  checksum::text(checksum::update(checksum::kInitial, recorded.constData(), size_t(recorded.size()))));
        for (int socket : {0, 6})
            EXPECT_EQ(chip(socket), expectedChip) << socket;
    }
}

TEST_F(VarnelctlRecordFiles, BadRecordFilesEndWithTwoBeforeTheBoxIsTouched)
{
    const QString broken = file("broken.hex", recordfiles::hexRecord(0, 0, "ab") + ":0100000001FF\r\n");
    const Ended bad = run({"program", broken});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.err.contains((broken + ":2: bad checksum").toUtf8())) << bad.err.toStdString();
    EXPECT_TRUE(simulated.traceLines().isEmpty());
    EXPECT_EQ(run({"nand", "download", broken + "@1"}).exitCode, 2);
    EXPECT_TRUE(simulated.traceLines().isEmpty());

    const QString hex = file("app.hex", recordfiles::hexFile(kBase, image()));
    const Ended placed = run({"verify", hex + "@2"});
    EXPECT_EQ(placed.exitCode, 2);
    EXPECT_TRUE(placed.err.contains("without @SECTOR")) << placed.err.toStdString();
    EXPECT_TRUE(simulated.traceLines().isEmpty());

    // The real range decides: data at 0x1F000 (sector 7) running 8 KB is past the flash's end,
    // and the binary before it reaches into sector 2.
    const QStringList outside[] = {
        {"program", file("late.hex", recordfiles::hexFile(0x1F000, QByteArray(8192, 'x')))},
        {"program", file("boot.bin", 40000) + "@0", hex},
    };
    for (const QStringList &arguments : outside) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Ended ended = run(arguments);
        EXPECT_EQ(ended.exitCode, 2) << ended.err.toStdString();
        expectOnlyIdentifyRequests();
    }
}
