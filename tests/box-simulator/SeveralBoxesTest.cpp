#include "tests/support/BoxPorts.h"
#include "tests/box-simulator/SimulatorFixture.h"
#include "tests/support/DriverWarnings.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QLibrary>

namespace {
const QString kLongest(63, QLatin1Char('x'));

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// A link of the test's own beside the fixture's, so it can choose a box; both reach the same
// loaded library.
class SeveralBoxes : public SimulatorTest {
protected:
    void SetUp() override
    {
        SimulatorTest::SetUp();
        ASSERT_TRUE(link.bind({}, SimulatedBoxEnvironment::driverPath()));
    }
    void TearDown() override
    {
        link.close();
        SimulatorTest::TearDown();
    }
    static bool openBox(LinkDriver &driver, const QString &serial)
    {
        driver.close();
        driver.chooseBox(serial);
        return driver.openDevice() != 0;
    }
    // Writes `value` at 0x100 into every chip of the open box; the end of the run saves them.
    void programByte(const LinkDriver &driver, uint8_t value)
    {
        exchange(driver, request(0xD0));
        exchange(driver, request(0xD3, join({u32(0x100), {value}})));
        exchange(driver, request(0xA8));
    }
    // The MASTER's bytes at 0x100 and 0x101.
    Bytes readBack(const LinkDriver &driver)
    {
        exchange(driver, request(0xA1));
        exchange(driver, request(0xA4, join({u32(0x100), u32(2)})));
        const Bytes chunk = exchange(driver, request(0xAA));
        exchange(driver, request(0xA2));
        return chunk.size() == 4 ? Bytes(chunk.begin() + 2, chunk.end()) : chunk;
    }

    LinkDriver link;
};

TEST_F(SeveralBoxes, ListsTheOneBoxOrEachSerialOfTheScenarioInItsOrder)
{
    EXPECT_EQ(boxPortTexts(link.listBoxes()), QStringList{"SIM at simulated 1"});

    ASSERT_TRUE(box_.setBoxes({"SIM-B", "SIM-A", kLongest}));
    EXPECT_EQ(boxPortTexts(link.listBoxes()),
              (QStringList{"SIM-B at simulated 1", "SIM-A at simulated 2", kLongest + " at simulated 3"}));
}

TEST_F(SeveralBoxes, ListingFillsNoMoreEntriesThanItIsGivenAndCountsThemAll)
{
    ASSERT_TRUE(box_.setBoxes({"SIM-A", "SIM-B", "SIM-C"}));
    QLibrary library(SimulatedBoxEnvironment::driverPath());
    const auto listBoxes = reinterpret_cast<quellink::ListBoxesFn>(library.resolve("ListBoxes"));
    ASSERT_TRUE(listBoxes);

    QuellinkBox boxes[3];
    std::memset(boxes, 0x7E, sizeof boxes);
    EXPECT_EQ(listBoxes(boxes, 2), 3);
    EXPECT_STREQ(boxes[1].serial, "SIM-B");
    EXPECT_STREQ(boxes[1].location, "simulated 2");
    EXPECT_EQ(QByteArray(boxes[2].serial, 64), QByteArray(64, 0x7E)) << "past the capacity";
    EXPECT_EQ(listBoxes(nullptr, 0), 3);
}

// Anything but a list of plain, distinct serials is refused as a whole, as an unreadable scenario
// is: the built-in box of old, its other fields dropped too.
TEST_F(SeveralBoxes, BadBoxesFallBackToTheOneBuiltInBoxAndSayWhy)
{
    const QString notASerial = R"("boxes" entry %1 is not a serial: 1 to 63 letters, digits, '.', '_' or '-', )"
                               R"(not starting with '.')";
    const struct {
        const char *boxes;
        QString why;
    } cases[] = {
        {R"("SIM-A")", R"("boxes" is not a list of one or more serials)"},
        {"[]", R"("boxes" is not a list of one or more serials)"},
        {R"(["SIM-A", 7])", notASerial.arg(2)},
        {R"([""])", notASerial.arg(1)},
        {R"(["../SIM-A"])", notASerial.arg(1)},
        {R"(["SIM/A"])", notASerial.arg(1)},
        {R"(["."])", notASerial.arg(1)},
        {R"([".."])", notASerial.arg(1)},
        {R"([".hidden"])", notASerial.arg(1)},
        {R"(["SIM A"])", notASerial.arg(1)},
        {R"(["SIM\nA"])", notASerial.arg(1)},
        {R"(["SIM-Ä"])", notASerial.arg(1)},
        {R"(["SIM-A", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"])", notASerial.arg(2)},
        {R"(["SIM-A", "SIM-B", "SIM-A"])", R"("boxes" names SIM-A twice)"},
        {R"(["SIM-A", "sim-a"])", R"("boxes" names sim-a twice)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.boxes);
        writeScenario(QByteArray(R"({"faults": {"failWrite": 1}, "boxes": )") + c.boxes + "}");
        DriverWarnings warnings;
        EXPECT_EQ(boxPortTexts(link.listBoxes()), QStringList{"SIM at simulated 1"});
        EXPECT_EQ(DriverWarnings::said(),
                  QStringList{"Quellink simulator: scenario " + box_.filePath("scenario.json") + " ignored: " + c.why});
        ASSERT_TRUE(open());
        EXPECT_EQ(exchange(request(0xF0)), Bytes({0xF0, 4, 0x05, 0x00, 0x02, 0x01}));
    }
    EXPECT_EQ(QDir(box_.filePath("state")).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

// Each box's chips are its own: programming one leaves the other's blank, across opens.
TEST_F(SeveralBoxes, EachBoxKeepsItsStateInTheFolderOfItsSerial)
{
    ASSERT_TRUE(box_.setBoxes({"SIM-A", "SIM-B"}));
    ASSERT_TRUE(openBox(link, "SIM-B"));
    programByte(link, 0x5A);
    ASSERT_TRUE(openBox(link, "SIM-A"));
    EXPECT_EQ(readBack(link), Bytes({0xFF, 0xFF}));
    ASSERT_TRUE(openBox(link, "SIM-B"));
    EXPECT_EQ(readBack(link), Bytes({0x5A, 0xFF}));
    link.close();

    EXPECT_EQ(fileBytes(box_.statePathOf("SIM-B", "socket-0.bin")).mid(0x100, 2), QByteArray("\x5A\xFF"));
    EXPECT_FALSE(QFile::exists(box_.statePathOf("SIM-A", "socket-0.bin")));
    EXPECT_FALSE(QFile::exists(box_.statePath("socket-0.bin")));
}

// A box's trace holds the calls that reached it; calls that reach no open box, such as the close
// before each open, go to the trace the environment names.
TEST_F(SeveralBoxes, EachBoxTracesIntoItsOwnFileAndOpenDeviceOpensTheFirst)
{
    ASSERT_TRUE(box_.setBoxes({"SIM-A", "SIM-B"}));
    ASSERT_TRUE(openBox(link, "SIM-B"));
    exchange(link, request(0xF2));
    ASSERT_TRUE(openBox(link, QString()));
    exchange(link, request(0xF0));
    link.close();

    EXPECT_EQ(box_.traceOf("SIM-B"), (QStringList{"OPEN 21 1", "TX f2 00", "RX f2 02 41 26", "CLOSE"}));
    EXPECT_EQ(box_.traceOf("SIM-A"), (QStringList{"OPEN 21 1", "TX f0 00", "RX f0 04 05 00 02 01", "CLOSE"}));
    EXPECT_EQ(box_.requests("SIM-A"), QStringList{"f0 00"});
    EXPECT_EQ(box_.traceLines(), QStringList{"CLOSE"});
}

// Each process has its own box open: the libraries' loads here stand for two programs.
TEST_F(SeveralBoxes, TwoProcessesWorkTheirOwnBoxesAtOnce)
{
    ASSERT_TRUE(box_.setBoxes({"SIM-A", "SIM-B"}));
    LinkDriver &other = freshLoad();
    ASSERT_TRUE(openBox(link, "SIM-A"));
    ASSERT_TRUE(openBox(other, "SIM-B"));
    programByte(link, 0x11);
    programByte(other, 0x22);
    EXPECT_EQ(readBack(link), Bytes({0x11, 0xFF}));
    EXPECT_EQ(readBack(other), Bytes({0x22, 0xFF}));
    link.close();
    other.close();

    EXPECT_EQ(fileBytes(box_.statePathOf("SIM-A", "socket-6.bin")).mid(0x100, 1), QByteArray("\x11"));
    EXPECT_EQ(fileBytes(box_.statePathOf("SIM-B", "socket-6.bin")).mid(0x100, 1), QByteArray("\x22"));
    EXPECT_TRUE(box_.requests("SIM-A").contains("d3 05 00 01 00 00 11"));
    EXPECT_FALSE(box_.requests("SIM-A").contains("d3 05 00 01 00 00 22"));
    EXPECT_TRUE(box_.requests("SIM-B").contains("d3 05 00 01 00 00 22"));
}

// A serial of no box opens nothing, lets go of the box open before, and says why in the trace.
TEST_F(SeveralBoxes, UnknownSerialOpensNothing)
{
    EXPECT_FALSE(openBox(link, "SIM-A"));
    EXPECT_TRUE(openBox(link, "SIM"));
    link.close();

    ASSERT_TRUE(box_.setBoxes({"SIM-A", "SIM-B"}));
    QLibrary library(SimulatedBoxEnvironment::driverPath());
    const auto openBoxCall = reinterpret_cast<quellink::OpenBoxFn>(library.resolve("OpenBox"));
    ASSERT_TRUE(openBoxCall);
    for (const char *serial : {"SIM-C", "SIM", "sim-a", "../SIM-A"}) {
        SCOPED_TRACE(serial);
        ASSERT_TRUE(openBox(link, "SIM-A"));
        EXPECT_EQ(openBoxCall(21, serial), 0);
        uint8_t packet[] = {0xF0, 0x00};
        unsigned int transferred = 0;
        EXPECT_EQ(link.write(packet, 2, &transferred), 0);
        const QStringList trace = box_.traceLines();
        EXPECT_EQ(trace.mid(trace.size() - 2), (QStringList{"OPEN 21 0 UNKNOWN_SERIAL", "TX none"}));
    }
    EXPECT_EQ(box_.traceOf("SIM-A"), QStringList(4, "OPEN 21 1")) << "letting go of a box is no call of its own";
    EXPECT_EQ(QDir(box_.path()).entryList({"trace.txt*"}), (QStringList{"trace.txt", "trace.txt.SIM-A"}));
}
