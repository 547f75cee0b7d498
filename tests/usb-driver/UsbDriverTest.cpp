/*
 * Runs the USB driver library end to end over an emulated bus. Each test opens a box through the
 * fixture's bound driver or its Exchange, sends raw requests, and checks the replies. It also
 * checks the lines of the driver's trace file against what the simulated box traced on its own
 * side. The trace is read back after each call, so its last line holds the outcome of the call
 * just made, with libusb's error name when the call failed. Tests that need other boxes drop the
 * fixture's box first, then choose one through QUELLINK_USB_DEVICE or chooseBox.
 */
#include "tests/support/BoxPorts.h"
#include "tests/support/DriverWarnings.h"
#include "tests/support/Oriole128k.h"
#include "tests/support/WithoutRootsFileAccess.h"
#include "tests/usb-driver/UsbDriverFixture.h"

#include "programming/DownloadEngine.h"
#include "shell/FirmwareLoader.h"
#include "tests/programming/RecordingDisplay.h"

#include <functional>

namespace {
// Ignores every status, counter and progress call, so the firmware loader runs without a window
// and only the written bytes and the trace are judged.
struct SilentLoaderDisplay : LoaderDisplay {
    void setStatus(const QString &) override {}
    void setCounter(const char *, int, int) override {}
    void setProgressRange(int) override {}
    void setProgress(int) override {}
};

// Returns an empty array when the file can't be opened, so a missing state file fails the
// comparison that follows instead of throwing.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

using UsbDriver = UsbDriverFixture;

// The real protocol over the real libusb path: the bytes of every request and reply are those
// the simulated box traced on its side of the bus.
TEST_F(UsbDriver, IdentificationCarriesTheBoxReplyOverTheBus)
{
    // The open goes through the bound driver, which traces it as the single OPEN line checked
    // below.
    ASSERT_TRUE(exchange.open());
    EXPECT_EQ(exchangeOnce({0xF0, 0x00}).toHex(' '), "f0 04 05 00 02 01");
    exchange.close();

    const QStringList trace = usbTrace();
    ASSERT_FALSE(trace.isEmpty());
    // Exactly one open took place, with argument 21 and result 1.
    EXPECT_EQ(trace.filter("OPEN"), QStringList{"OPEN 21 1"});
    EXPECT_EQ(packets(trace), (QStringList{"TX f0 00", "RX f0 04 05 00 02 01"}));
    // Both sides of the bus traced the same packets, so no byte was lost or changed crossing the
    // emulated USB.
    EXPECT_EQ(packets(trace), packets(sim.traceLines()));
    EXPECT_EQ(trace.last(), "CLOSE");
    EXPECT_FALSE(driver.simulated());
}

TEST_F(UsbDriver, FirmwareLoadWritesTheImageIntoTheBox)
{
    QByteArray image(3000, '\0');
    // Only these three header bytes are set; bytes 1 to 3 keep no pattern because the loop below
    // starts at 4.
    image[0] = 0x05, image[2] = 0x03, image[3] = 0x01; // ORIOLE-128K, version 1.03
    // The pattern i * 13 steps by 13 each byte, never a multiple of 256, so neighbouring bytes
    // always differ and a shifted block would show.
    for (int i = 4; i < image.size(); ++i)
        image[i] = char(i * 13);
    SilentLoaderDisplay display;
    FirmwareLoader loader(exchange, prompter, "Varnel", display);
    ASSERT_TRUE(exchange.open());
    // On failure the prompter's texts show why the loader gave up.
    ASSERT_TRUE(loader.load(image)) << prompter.texts().join('\n').toStdString();

    // startsWith, because the box's stored firmware may be longer than the 3000 bytes written.
    EXPECT_TRUE(fileBytes(sim.statePath("firmware.bin")).startsWith(image));
    EXPECT_EQ(packets(usbTrace()), packets(sim.traceLines()));
    ASSERT_TRUE(exchange.open());
    // The reply's last bytes are now 03 01, the image's header bytes, where the default box
    // answered 02 01.
    EXPECT_EQ(exchangeOnce({0xF0, 0x00}).toHex(' '), "f0 04 05 00 03 01");
}

// The download engine's Program and Verify over the bus, every socket with a chip.
class UsbDriverRun : public UsbDriverFixture {
protected:
    void SetUp() override
    {
        UsbDriverFixture::SetUp();
        device = oriole128k();
        // 20000 bytes of the pattern i * 7 + 1, spanning two 16 KB sectors.
        content = QByteArray(20000, '\0');
        for (int i = 0; i < content.size(); ++i)
            content[i] = char(i * 7 + 1);
        QFile file(sim.filePath("program.bin"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Queued at sector 1, so on each chip the content starts at 16 * 1024, where the test
        // below looks for it.
        job.append(file.fileName(), 1);
    }
    void run()
    {
        RunContext context(driver, log, prompter, "Varnel", display, tally, records);
        // The run's box is set straight from the chosen device, so the engine sees a box that
        // matches it.
        context.box = ConfirmedBox{{device.number, device.version}, device.name};
        context.beginRun();
        context.exchange.open();
        downloadWorker(context, job, device);
    }

    CurrentDevice device;
    DownloadJob job;
    QByteArray content;
    RecordingDisplay display;
    ResultTally tally;
    RecordKeeper records{sim.filePath("records")};
};

TEST_F(UsbDriverRun, ProgramAndVerifyOnSevenSockets)
{
    run();

    // Read as total, success and fail: seven sockets, all good.
    EXPECT_EQ(tally.counts(), (TallyCounts{7, 7, 0})) << prompter.texts().join('\n').toStdString();
    for (int socket = 0; socket < 7; ++socket) {
        // The simulated box keeps each chip in socket-N.bin, and the content must sit at byte
        // 16384, the start of sector 1.
        const QByteArray chip = fileBytes(sim.statePath(QString("socket-%1.bin").arg(socket)));
        EXPECT_EQ(chip.mid(16 * 1024, content.size()), content) << "socket " << socket;
    }
    EXPECT_EQ(packets(usbTrace()), packets(sim.traceLines()));
}

TEST_F(UsbDriverRun, UnplugInTheMiddleFailsTheRunAndTheBoxOpensAgainOnceBack)
{
    // The box is unplugged partway through the run, so some transfers fail with
    // LIBUSB_ERROR_NO_DEVICE.
    usb->unplugAfter(40);
    run();

    EXPECT_EQ(tally.counts().success, 0u);
    EXPECT_FALSE(prompter.texts().isEmpty());
    const QStringList failures = usbTrace().filter("LIBUSB_ERROR_NO_DEVICE");
    ASSERT_FALSE(failures.isEmpty());
    // While unplugged, a fresh open returns 0 and traces NOT_FOUND rather than NO_DEVICE.
    EXPECT_EQ(driver.openDevice(), 0);
    EXPECT_EQ(usbTrace().filter("OPEN").last(), "OPEN 21 0 LIBUSB_ERROR_NOT_FOUND");

    // The same bound driver opens the plugged-in box again and gets the default reply.
    usb->plugIn();
    ASSERT_TRUE(exchange.open());
    EXPECT_EQ(exchangeOnce({0xF0, 0x00}).toHex(' '), "f0 04 05 00 02 01");
}

TEST_F(UsbDriver, StalledRequestIsClearedOnceAndFails)
{
    ASSERT_TRUE(exchange.open());
    // haltOut stalls the OUT endpoint, so the next write fails with LIBUSB_ERROR_PIPE.
    usb->haltOut();
    uint8_t request[] = {0xF0, 0x00};
    // Starts at 99 so the test proves a failed write sets moved to 0 rather than leaving it as it
    // was.
    unsigned int moved = 99;
    EXPECT_EQ(driver.write(request, 2, &moved), 0);
    EXPECT_EQ(moved, 0u);
    // "none" in the trace means no bytes went out.
    EXPECT_EQ(usbTrace().last(), "TX none LIBUSB_ERROR_PIPE");
    EXPECT_EQ(usb->clearedHalts(), 1);

    // Cleared, the endpoint takes the next request.
    EXPECT_EQ(exchangeOnce({0xF0, 0x00}).toHex(' '), "f0 04 05 00 02 01");
    // The exchange after the stall needed no second clear, so the count is still 1.
    EXPECT_EQ(usb->clearedHalts(), 1);
}

TEST_F(UsbDriver, TimeOutsFailTheCallAndTheLinkGoesOn)
{
    ASSERT_TRUE(exchange.open());
    uint8_t buffer[64] = {0xF0, 0x00};
    unsigned int moved = 0;
    // No request was sent, so no reply waits and the read ends after a time-out of 50 with nothing
    // moved.
    EXPECT_EQ(driver.read(buffer, 64, &moved, 50), 0);
    EXPECT_EQ(moved, 0u);
    EXPECT_EQ(usbTrace().last(), "RX none LIBUSB_ERROR_TIMEOUT");
    // libusb would wait for ever on a time-out of 0.
    EXPECT_EQ(driver.read(buffer, 64, &moved, 0), 0);
    // A time-out of 0 ends the same way instead of blocking the test.
    EXPECT_EQ(usbTrace().last(), "RX none LIBUSB_ERROR_TIMEOUT");

    // holdOut keeps the OUT endpoint from taking data, so the write times out instead of stalling.
    usb->holdOut(true);
    EXPECT_EQ(driver.write(buffer, 2, &moved, 50), 0);
    EXPECT_EQ(usbTrace().last(), "TX none LIBUSB_ERROR_TIMEOUT");

    usb->holdOut(false);
    // Time-outs leave the device open: once the endpoint takes data again, the next exchange
    // succeeds.
    EXPECT_EQ(exchangeOnce({0xF0, 0x00}).toHex(' '), "f0 04 05 00 02 01");
}

TEST_F(UsbDriver, ReadNeverWritesPastTheCapacity)
{
    ASSERT_TRUE(exchange.open());
    uint8_t request[] = {0xF0, 0x00};
    unsigned int moved = 0;
    // write and read return 1 on success and 0 on failure.
    ASSERT_EQ(driver.write(request, 2, &moved), 1);
    uint8_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), 0xEE);
    // Capacity 4 against a 6-byte reply: four bytes are copied, moved is 4, and bytes 4 to 7 keep
    // their 0xEE.
    EXPECT_EQ(driver.read(buffer, 4, &moved), 1);
    EXPECT_EQ(moved, 4u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(buffer), 8).toHex(' '), "f0 04 05 00 ee ee ee ee");
}

TEST_F(UsbDriver, OpensOnlyWith21AndClosesTwice)
{
    // Any argument but 21 is refused with LIBUSB_ERROR_INVALID_PARAM, as the trace below shows for
    // 20.
    EXPECT_EQ(driver.openDevice(20), 0);
    EXPECT_EQ(driver.openDevice(21), 1);
    driver.close();
    // A second close is accepted and traced again as CLOSE.
    driver.close();
    uint8_t request[] = {0xF0, 0x00};
    unsigned int moved = 0;
    // A write after close fails with LIBUSB_ERROR_NO_DEVICE.
    EXPECT_EQ(driver.write(request, 2, &moved), 0);
    EXPECT_EQ(usbTrace(), (QStringList{"OPEN 20 0 LIBUSB_ERROR_INVALID_PARAM", "OPEN 21 1", "CLOSE", "CLOSE",
                                       "TX none LIBUSB_ERROR_NO_DEVICE"}));
}

TEST_F(UsbDriver, BoxWithOtherIdsIsOpenedOnlyWhenNamed)
{
    usb.reset();
    // A box with ids other than the default ones: without QUELLINK_USB_DEVICE, the open doesn't
    // find it.
    usb = std::make_unique<EmulatedUsbBox>(0x04B4, 0x1004);
    ASSERT_TRUE(usb->isValid());
    EXPECT_EQ(driver.openDevice(), 0);
    EXPECT_EQ(usbTrace().last(), "OPEN 21 0 LIBUSB_ERROR_NOT_FOUND");

    // The variable names vendor:product in hex, and TearDown unsets it again.
    qputenv("QUELLINK_USB_DEVICE", "04b4:1004");
    ASSERT_TRUE(exchange.open());
    EXPECT_EQ(exchangeOnce({0xF0, 0x00}).toHex(' '), "f0 04 05 00 02 01");
}

// A malformed name opens nothing, not the box the default ids would find.
TEST_F(UsbDriver, SerialNamesTheOneBoxToOpen)
{
    usb.reset();
    usb = std::make_unique<EmulatedUsbBox>(0x1209, 0x0001, "Q-17");
    ASSERT_TRUE(usb->isValid());
    const struct {
        const char *device;
        int opened;
    } cases[] = {{"1209:0001:Q-18", 0}, {"1209:0001:Q-17", 1}, {"1209:0001", 1}, {"1209-0001", 0}};
    for (const auto &c : cases) {
        qputenv("QUELLINK_USB_DEVICE", c.device);
        EXPECT_EQ(driver.openDevice(), c.opened) << c.device;
        // Closed after each case, opened or not, so every case starts from a closed driver.
        driver.close();
    }
    EXPECT_EQ(usbTrace().filter("OPEN"), (QStringList{"OPEN 21 0 LIBUSB_ERROR_NOT_FOUND", "OPEN 21 1", "OPEN 21 1",
                                                      "OPEN 21 0 LIBUSB_ERROR_INVALID_PARAM"}));
}

// Each reason a box can't be opened is said in words on stderr; the trace keeps libusb's name.
TEST_F(UsbDriver, AFailedOpenSaysWhy)
{
    const struct {
        const char *device;
        std::function<void(EmulatedUsbBox &)> make;
        const char *error;
        const char *said;
    } cases[] = {
        {"04b4:1004", [](EmulatedUsbBox &) {}, "LIBUSB_ERROR_NOT_FOUND", "no box with ids 04b4:1004"},
        {"1209:0001", [](EmulatedUsbBox &box) { box.claimElsewhere(true); }, "LIBUSB_ERROR_BUSY",
         "the box 1209:0001 is busy: another program has claimed it"},
        {"1209:0001", [](EmulatedUsbBox &box) { box.refuseAccess(); }, "LIBUSB_ERROR_ACCESS",
         "no permission to open the box 1209:0001: install the udev rule 60-quellink.rules with its ids, then plug "
         "the box in again"},
        {"1209:0001", [](EmulatedUsbBox &box) { box.unplugListed(); }, "LIBUSB_ERROR_NO_DEVICE",
         "the box 1209:0001 was unplugged"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        usb.reset();
        // A new box per case, so a busy claim or refused access set for one case doesn't carry
        // into the next.
        usb = std::make_unique<EmulatedUsbBox>();
        ASSERT_TRUE(usb->isValid());
        c.make(*usb);
        qputenv("QUELLINK_USB_DEVICE", c.device);
        DriverWarnings warnings;
        {
            // Only the open runs inside WithoutRootsFileAccess; its scope ends before the warnings
            // are read.
            WithoutRootsFileAccess asOperator;
            EXPECT_EQ(driver.openDevice(), 0);
        }
        // Exactly one warning per failed open: the words, then libusb's name in brackets after the
        // driver's prefix.
        EXPECT_EQ(DriverWarnings::said(), QStringList{QString("Quellink USB: %1 (%2)").arg(c.said, c.error)});
        EXPECT_EQ(usbTrace().last(), QString("OPEN 21 0 ") + c.error);
        driver.close();
    }
}

// Every box with the configured ids, in the order of the ports they sit in: its serial number
// string, or none, and its place on the bus. A serial longer than a listing holds is cut.
TEST_F(UsbDriver, ListsEveryBoxWithTheIdsBySerialAndPlace)
{
    // 70 characters, longer than the 63 a listing keeps.
    const QString longSerial = QString(70, 'L');
    usb.reset();
    EmulatedUsbBox plain(0x1209, 0x0001, {}, 4);
    EmulatedUsbBox second(0x1209, 0x0001, "Q-18", 2);
    EmulatedUsbBox otherIds(0x04B4, 0x1004, "Q-99", 3);
    // Boxes are created out of port order, with one of other ids among them. The listing gives
    // ports 1, 2, 4, 12, sorted by number, so 12 comes after 4, and skips 1-3.
    EmulatedUsbBox first(0x1209, 0x0001, "Q-17", 1);
    EmulatedUsbBox longOne(0x1209, 0x0001, longSerial, 12);
    for (const EmulatedUsbBox *box : {&plain, &second, &otherIds, &first, &longOne})
        ASSERT_TRUE(box->isValid());

    EXPECT_EQ(boxPortTexts(driver.listBoxes()),
              (QStringList{"Q-17 at USB 1-1", "Q-18 at USB 1-2", " at USB 1-4", longSerial.left(63) + " at USB 1-12"}));
    driver.chooseBox(longSerial.left(63));
    EXPECT_EQ(driver.openDevice(), 1) << "what the list names opens the box";
    driver.close();

    qputenv("QUELLINK_USB_DEVICE", "04b4:1004");
    // With the variable set, the listing follows its ids instead of the default ones.
    EXPECT_EQ(boxPortTexts(driver.listBoxes()), QStringList{"Q-99 at USB 1-3"});
    // "04b4" lacks the product id: the listing gives "none" rather than falling back to the
    // default ids, and one warning is said.
    qputenv("QUELLINK_USB_DEVICE", "04b4");
    DriverWarnings warnings;
    EXPECT_EQ(boxPortTexts(driver.listBoxes()), QStringList{"none"}) << "a wrong setting lists no other boxes";
    EXPECT_EQ(DriverWarnings::said().size(), 1);
}

// The box named is the one opened: its packets reach that simulated box and no other.
TEST_F(UsbDriver, OpenBoxOpensTheBoxWithThatSerial)
{
    usb.reset();
    // The simulated environment serves two boxes and keeps each one's requests under its serial.
    ASSERT_TRUE(sim.setBoxes({"Q-17", "Q-18"}));
    EmulatedUsbBox first(0x1209, 0x0001, "Q-17", 1);
    EmulatedUsbBox second(0x1209, 0x0001, "Q-18", 2);
    ASSERT_TRUE(first.isValid() && second.isValid());

    driver.chooseBox("Q-18");
    ASSERT_TRUE(exchange.open());
    EXPECT_EQ(exchangeOnce({0xF2, 0x00}).toHex(' '), "f2 02 41 26");
    exchange.close();
    driver.chooseBox("Q-17");
    ASSERT_TRUE(exchange.open());
    EXPECT_EQ(exchangeOnce({0xF0, 0x00}).toHex(' '), "f0 04 05 00 02 01");
    exchange.close();
    // Each box logged only its own request, so the packets reached only the chosen box.
    EXPECT_EQ(sim.requests("Q-18"), QStringList{"f2 00"});
    EXPECT_EQ(sim.requests("Q-17"), QStringList{"f0 00"});

    driver.chooseBox("Q-19");
    DriverWarnings warnings;
    EXPECT_EQ(driver.openDevice(), 0);
    // For a serial no box has, the warning names the ids and the quoted serial.
    EXPECT_EQ(DriverWarnings::said(),
              QStringList{R"(Quellink USB: no box with ids 1209:0001 and serial "Q-19" (LIBUSB_ERROR_NOT_FOUND))"});
    EXPECT_EQ(usbTrace().last(), "OPEN 21 0 LIBUSB_ERROR_NOT_FOUND");
}
