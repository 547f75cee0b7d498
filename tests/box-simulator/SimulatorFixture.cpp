/*
 * Builds packets for the simulator and runs the shared fixture. A request is the opcode, a
 * payload-length byte and the payload; u32 gives four bytes, low first; join concatenates.
 * SimulatorTest binds one process-wide LinkDriver to the simulator library. Each exchange writes
 * one whole packet and reads one reply of up to 64 bytes, and any failure or zero-length read
 * comes back as an empty Bytes. freshLoad binds further copies of the library, each from its own
 * path, and TearDown closes them.
 */
#include "tests/box-simulator/SimulatorFixture.h"

#include <QDir>
#include <QFile>

Bytes request(uint8_t opcode, const Bytes &payload)
{
    // The length byte keeps only the low 8 bits of the payload size.
    Bytes packet{opcode, uint8_t(payload.size())};
    packet.insert(packet.end(), payload.begin(), payload.end());
    return packet;
}

Bytes u32(uint32_t value)
{
    // u32(0x100) gives 00 01 00 00.
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

QByteArray firmwareImage(uint16_t device, uint16_t version, int size)
{
    QByteArray image(size, '\0');
    image[0] = char(device);
    image[1] = char(device >> 8);
    image[2] = char(version);
    image[3] = char(version >> 8);
    for (int i = 4; i < size; ++i)
        image[i] = char(i * 3);
    return image;
}

void SimulatorTest::SetUp()
{
    ASSERT_TRUE(box_.isValid());
    ASSERT_TRUE(driver().isBound());
}

void SimulatorTest::TearDown()
{
    driver().close();
    for (const auto &load : extraLoads_)
        load->close();
}

void SimulatorTest::writeScenario(const QByteArray &json)
{
    ASSERT_TRUE(box_.setScenario(json));
}

bool SimulatorTest::open()
{
    // Closing first lets each open start afresh, even when the box is already open.
    driver().close();
    return driver().openDevice(21) != 0;
}

Bytes SimulatorTest::exchange(const Bytes &packet)
{
    return exchange(driver(), packet);
}

Bytes SimulatorTest::exchange(const LinkDriver &link, const Bytes &packet)
{
    Bytes out = packet;
    unsigned int transferred = 0;
    // A partial write also counts as a failure.
    if (!link.write(out.data(), int(out.size()), &transferred) || transferred != out.size())
        return {};
    uint8_t reply[64];
    if (!link.read(reply, 64, &transferred) || transferred == 0)
        return {};
    return Bytes(reply, reply + transferred);
}

bool SimulatorTest::loadFirmware(const LinkDriver &link, const QByteArray &image)
{
    link.close();
    if (!link.openDevice(21))
        return false;
    const auto *data = reinterpret_cast<const uint8_t *>(image.constData());
    const int size = int(image.size());
    const Bytes done{0};
    bool ok = exchange(link, request(0xF1)) == Bytes({0xF1, 1, 0});
    ok = ok && exchange(link, request(0xF2)).size() == 4;
    // The erase count is the size in 128 KiB units, rounded up: (300 + 0x1FFFF) / 0x20000 = 1.
    ok = ok && exchange(link, request(0xF3, u32(uint32_t(size + 0x1FFFF) / 0x20000))) == Bytes({0xF3, 1, 0});
    for (int offset = 0; ok && offset < size; offset += 32) {
        const int piece = std::min(32, size - offset);
        ok = exchange(link, request(0xF4, Bytes(data + offset, data + offset + piece))) == Bytes({0xF4, 1, 0});
    }
    // Reads the image back 62 bytes at a time. Each reply must be that piece plus its 2 header
    // bytes and must match the image.
    for (int offset = 0; ok && offset < size; offset += 62) {
        const int piece = std::min(62, size - offset);
        const Bytes reply = exchange(link, request(0xF5, {uint8_t(piece)}));
        ok = reply.size() == size_t(piece + 2) && std::equal(data + offset, data + offset + piece, reply.begin() + 2);
    }
    link.close();
    return ok;
}

QStringList SimulatorTest::traceLines() const
{
    return box_.traceLines();
}

QString SimulatorTest::statePath(const QString &name) const
{
    return box_.statePath(name);
}

const LinkDriver &SimulatorTest::driver()
{
    // Function-local statics bind the library once per process, and every test shares that
    // binding.
    static LinkDriver bound;
    static const bool once = bound.bind({}, SimulatedBoxEnvironment::driverPath());
    Q_UNUSED(once);
    return bound;
}

LinkDriver &SimulatorTest::freshLoad()
{
    // Each extra load goes in its own load-N folder, where N counts the loads before it, so no two
    // copies share a path.
    const QString copy = box_.filePath(QStringLiteral("load-%1/libQuellink.so").arg(extraLoads_.size()));
    QDir().mkpath(QFileInfo(copy).absolutePath());
    QFile::copy(SimulatedBoxEnvironment::driverPath(), copy);
    auto load = std::make_unique<LinkDriver>();
    EXPECT_TRUE(load->bind({}, copy));
    extraLoads_.push_back(std::move(load));
    return *extraLoads_.back();
}
