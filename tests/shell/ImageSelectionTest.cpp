/*
 * Checks selectImage, which reads the chosen image from the Device folder and decodes a device
 * number and version from its first four bytes. It looks the number up in a DeviceCatalogue and
 * writes the result to the SelectionState and both status lines. Most cases first select a known
 * image through selectedOriole. A later selection must then either replace that device or, on
 * failure, leave it as it was. Log text and prompter boxes are compared exactly, with earlier
 * output taken away first.
 */
#include "tests/shell/ImageFixture.h"
#include "shell/ImageSelection.h"

#include <gtest/gtest.h>

namespace {
// Builds the catalogue from the shipped block file through parseBlock.
DeviceCatalogue shippedCatalogue()
{
    QFile f(VARNEL_CATALOGUE_BLOCK);
    f.open(QIODevice::ReadOnly);
    DeviceCatalogue catalogue;
    catalogue.setEntries(DeviceCatalogue::parseBlock(f.readAll()));
    return catalogue;
}

// State after selecting ORIOLE-128K 1.03 from "good.bin".
SelectionState selectedOriole(ImageFixture &fx)
{
    SelectionState state;
    // Bytes 05 00 and 03 01 read little-endian as number 0x0005 and version 0x0103, and 60 filler
    // bytes make a 64-byte image.
    fx.addImage("good.bin", QByteArray("\x05\x00\x03\x01", 4) + QByteArray(60, 'g'));
    state.images = {"good.bin"};
    EXPECT_TRUE(selectImage(fx.context, 0, shippedCatalogue(), state));
    // Drops this selection's log and boxes so a case sees only its own.
    fx.takeLog();
    fx.prompter.clear();
    return state;
}
} // namespace

TEST(ImageSelection, SelectingAnImageFillsTheDeviceFromHeaderAndCatalogue)
{
    ImageFixture fx;
    SelectionState state = selectedOriole(fx);

    state.images.append("x.y.bin");
    // Header 06 00 02 01 is number 0x0006 and version 0x0102, and 4 more bytes give a size of 8.
    fx.addImage("x.y.bin", QByteArray("\x06\x00\x02\x01", 4) + QByteArray(4, 'b'));
    ASSERT_TRUE(selectImage(fx.context, 1, shippedCatalogue(), state));
    EXPECT_EQ(fx.status.first, " Device < x.y.bin > is selected!");
    EXPECT_EQ(fx.status.second, " [ORIOLE-512K] - Version 1.02");
    EXPECT_EQ(state.image.fileName, "x.y.bin");
    EXPECT_EQ(state.image.size(), 8u);
    EXPECT_EQ(fx.takeLog(), "Load Binary File Name = " + fx.deviceFolder.toUtf8()
                                + "/x.y.bin\r\n"
                                  " ☞<"
                                + fx.deviceFolder.toUtf8()
                                + "/x.y.bin> File Size = 8\r\n"
                                  "Binary File < x.y.bin > Selected!\r\n");
    EXPECT_TRUE(fx.prompter.shown().isEmpty());
}

TEST(ImageSelection, HeaderBytes05000301SelectOriole128kVersion103)
{
    ImageFixture fx;
    const SelectionState state = selectedOriole(fx);
    EXPECT_EQ(fx.status.first, " Device < good.bin > is selected!");
    EXPECT_EQ(fx.status.second, " [ORIOLE-128K] - Version 1.03");
    const CurrentDevice &d = state.device;
    EXPECT_EQ(d.number, 0x0005);
    EXPECT_EQ(d.version, 0x0103);
    EXPECT_EQ(d.name, "ORIOLE-128K");
    EXPECT_EQ(d.sectorSizeKB, 16u);
    EXPECT_EQ(d.flashSizeKB, 128u);
    EXPECT_EQ(d.chipId, 0x22);
    EXPECT_EQ(d.interFlashManufId, 0x1C);
    EXPECT_EQ(d.interFlashDevId, 0x6E);
    EXPECT_EQ(state.image.size(), 64u);
}

TEST(ImageSelection, AnUnknownNumberIsNotRegisteredWithZeroValues)
{
    ImageFixture fx;
    SelectionState state = selectedOriole(fx);
    // Version bytes 10 0A read as 0x0A10, shown as "a.10": the high byte, a dot, then the low
    // byte, in lower-case hex.
    fx.addImage("odd.bin", QByteArray("\x42\x00\x10\x0A", 4));
    state.images = {"odd.bin"};
    ASSERT_TRUE(selectImage(fx.context, 0, shippedCatalogue(), state));
    EXPECT_EQ(fx.status.second, " [Not Registered!] - Version a.10");
    EXPECT_EQ(state.device.number, 0x0042);
    EXPECT_EQ(state.device.name, "Not Registered!");
    // The earlier ORIOLE selection's catalogue values are replaced by zeros, not kept.
    EXPECT_EQ(state.device.sectorSizeKB, 0u);
    EXPECT_EQ(state.device.flashSizeKB, 0u);
    EXPECT_EQ(state.device.chipId, 0);
    EXPECT_EQ(state.device.interFlashDevId, 0);
}

// The box's own flash holds more than any target chip's: an image is not bound by the catalogue,
// and without one it still selects, under the name of a failed look-up.
TEST(ImageSelection, ALargeImageSelectsWithoutACatalogueThroughTheFileWait)
{
    ImageFixture fx;
    int waits = 0;
    // The wait is handed the read as a callback and must run it itself; this one counts the call
    // and reads at once.
    fx.context.fileWait = [&waits](const std::function<void()> &read) {
        ++waits;
        read();
    };
    // A 600 KB image under number 0x0005, selected with an empty catalogue so the look-up fails.
    const QByteArray image = QByteArray("\x05\x00\x03\x01", 4) + QByteArray(600 * 1024, 'i');
    fx.addImage("big.bin", image);
    SelectionState state;
    state.images = {"big.bin"};
    ASSERT_TRUE(selectImage(fx.context, 0, DeviceCatalogue(), state));
    // The read goes through the wait exactly once.
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(fx.status.first, " Device < big.bin > is selected!");
    EXPECT_EQ(fx.status.second, " [Not Registered!] - Version 1.03");
    EXPECT_EQ(state.device.number, 0x0005);
    EXPECT_EQ(state.device.flashSizeKB, 0u);
    EXPECT_EQ(state.image.bytes, image);
    EXPECT_TRUE(fx.prompter.shown().isEmpty());
}

TEST(ImageSelection, AFailedSelectionIsReportedAndKeepsTheDeviceAndImage)
{
    const struct {
        const char *what;
        bool present; // false: the file is gone
        QByteArray bytes;
        int index;
        QString fileName;
        QStringList boxes;
        QByteArray afterSize; // log text after the size line, before the selection's own line
    } cases[] = {
        {"vanished since the scan", false, {}, 1, "gone.bin", {"Cannot Open File!", "Binary File Can't Select!"}, {}},
        {"header cut short",
         true,
         QByteArray("\x06\x00\x02", 3),
         1,
         "short.bin",
         {"Failed to read file!", "Binary File Can't Select!"},
         "Failed to read file!"},
        {"empty file",
         true,
         QByteArray(),
         1,
         "empty.bin",
         {"Failed to read file!", "Binary File Can't Select!"},
         "Failed to read file!"},
        {"nothing selected", false, {}, -1, "", {"Cannot Open File!", "Binary File Can't Select!"}, {}},
        {"larger than any image the box could take",
         true,
         QByteArray(DeviceImage::kMaxSize + 1, '\x06'),
         1,
         "huge.bin",
         {"Failed to read file!", "Binary File Can't Select!"},
         "Failed to read file!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ImageFixture fx;
        SelectionState state = selectedOriole(fx);
        // A copy taken before the failing selection, used afterwards to show that device and image
        // did not change.
        const SelectionState before = state;
        state.images.append(c.fileName);
        if (c.present)
            fx.addImage(c.fileName, c.bytes);

        EXPECT_FALSE(selectImage(fx.context, c.index, shippedCatalogue(), state));
        EXPECT_EQ(fx.prompter.texts(), c.boxes);
        for (const auto &shown : fx.prompter.shown())
            EXPECT_EQ(shown.caption, "Varnel");
        // The first line names the failed file, while the second still shows the device selected
        // before.
        EXPECT_EQ(fx.status.first, " Device < " + c.fileName + " > can't select!");
        EXPECT_EQ(fx.status.second, " [ORIOLE-128K] - Version 1.03");

        // For index -1 the name is empty, so the logged path is just the folder and a slash.
        const QByteArray path = (fx.deviceFolder + "/" + c.fileName).toUtf8();
        QByteArray log = "Load Binary File Name = " + path + "\r\n";
        if (c.present)
            log += " ☞<" + path + "> File Size = " + QByteArray::number(c.bytes.size()) + "\r\n" + c.afterSize;
        else
            log += "Cannot Open File!\r\n";
        log += "Binary File < " + c.fileName.toUtf8() + " > Read Fail!\r\n";
        EXPECT_EQ(fx.takeLog(), log);

        EXPECT_EQ(state.device.number, before.device.number);
        EXPECT_EQ(state.device.version, before.device.version);
        EXPECT_EQ(state.device.name, before.device.name);
        EXPECT_EQ(state.device.flashSizeKB, before.device.flashSizeKB);
        EXPECT_EQ(state.image.fileName, "good.bin");
        EXPECT_EQ(state.image.bytes, before.image.bytes);
    }
}
