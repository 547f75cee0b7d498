/*
 * Drives the box simulator for the NAND tests through the real driver binding. The simulator reads
 * a JSON scenario that scenarioOf builds from sim_ and applyBox writes, so changes to box() take
 * effect only at the next applyBox, job() or writeBlock. writeBlock, blockContent and
 * fatStartBlock send raw packets (opcode, payload length, payload) over the shared exchange,
 * outside any NandJob. The trace queries read only the lines after traceMark_. resetBox, unplugBox
 * and writeBlock move that mark. blockContent and fatStartBlock do not, so their traffic shows up
 * in later queries.
 */
#include "tests/nand/NandFixture.h"

#include "tests/support/LogText.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {
// Produces lower-case hex pairs separated by spaces, e.g. {0xA0, 0x03} gives "a0 03".
QString hexText(const Bytes &bytes)
{
    const QByteArray raw(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
    return QString::fromLatin1(raw.toHex(' '));
}

QByteArray scenarioOf(const SimulatedNand &sim)
{
    // Numbers go in as double, which is how JSON holds them; every uint32_t value fits exactly.
    QJsonArray bad;
    for (uint32_t block : sim.badBlocks)
        bad.append(double(block));
    const QJsonObject nand{{"deviceName", sim.name},
                           {"blockSize", double(sim.blockSize)},
                           {"totalBlocks", double(sim.totalBlocks)},
                           {"badBlocks", bad},
                           {"fatStartBlock", double(sim.fatStartBlock)}};
    // One list per opcode, in the order the replies were given.
    QJsonArray scripts;
    // Opcodes are kept in order of first appearance, and each then collects its scripted replies
    // in their original order, so {AE r1, A0 r2, AE r3} becomes AE [r1, r3] and A0 [r2].
    std::vector<uint8_t> opcodes;
    for (const SimulatedNand::Scripted &s : sim.scripted)
        if (std::find(opcodes.begin(), opcodes.end(), s.opcode) == opcodes.end())
            opcodes.push_back(s.opcode);
    for (uint8_t opcode : opcodes) {
        QJsonArray replies;
        for (const SimulatedNand::Scripted &s : sim.scripted)
            if (s.opcode == opcode)
                replies.append(hexText(s.reply));
        scripts.append(QJsonObject{{"opcode", int(opcode)}, {"replies", replies}});
    }
    const QJsonObject faults{{"failWrite", sim.failWrite}, {"failRead", sim.failRead}, {"scriptedReplies", scripts}};
    // The box runs the KV208 NAND firmware and answers at once.
    const QJsonObject scenario{
        {"firmware", QJsonObject{{"device", 2}}}, {"latencyUs", 0}, {"nand", nand}, {"faults", faults}};
    return QJsonDocument(scenario).toJson();
}
} // namespace

void NandFixture::SetUp()
{
    ASSERT_TRUE(simulated.isValid());
    // A fresh scenario and state folder must exist before the driver is bound.
    resetBox();
    ASSERT_TRUE(driver.bind({}, SimulatedBoxEnvironment::driverPath()));
    // logText() reads back this same file path.
    ASSERT_TRUE(log.open(simulated.filePath("Varnel Log.txt")));
}

void NandFixture::TearDown()
{
    driver.close();
}

void NandFixture::applyBox()
{
    // Fails the test if the scenario cannot be written.
    ASSERT_TRUE(simulated.setScenario(scenarioOf(sim_)));
}

void NandFixture::resetBox()
{
    // The order is defaults first, then a new state folder, then the scenario, then the mark, so
    // nothing from before the reset reaches requests() or opens().
    sim_ = SimulatedNand{};
    simulated.useNewState();
    applyBox();
    markTrace();
}

void NandFixture::unplugBox()
{
    ASSERT_TRUE(simulated.setScenario(R"({"firmware": {"device": 2}, "latencyUs": 0, "faults": {"unplugAfter": 1}})"));
    ASSERT_TRUE(exchange.open());
    // The box goes when the request after the allowed one comes.
    ask({0xAE, 0});
    // The markTrace below keeps both of these requests out of later checks, which expect none.
    ask({0xAF, 0});
    exchange.close();
    markTrace();
}

Bytes NandFixture::ask(const Bytes &request)
{
    // A send that reports zero bytes yields an empty reply, which none of the helpers' checks
    // accept.
    if (exchange.sendRequest(request.data(), int(request.size())) == 0)
        return {};
    uint8_t reply[quellink::kPacketSize];
    const int received = exchange.readReply(reply);
    return Bytes(reply, reply + received);
}

namespace {
Bytes blockRequest(uint8_t opcode, uint32_t block)
{
    // The block number follows a length of 4, little-endian, e.g. block 0x0102 gives {opcode, 4,
    // 0x02, 0x01, 0, 0}.
    return {opcode, 4, uint8_t(block), uint8_t(block >> 8), uint8_t(block >> 16), uint8_t(block >> 24)};
}
} // namespace

void NandFixture::writeBlock(uint32_t block, const Bytes &content)
{
    // box() is applied first because an open reads the scenario as written at that moment.
    applyBox();
    ASSERT_TRUE(exchange.open());
    ASSERT_EQ(ask({0xAE, 0}), Bytes({0xAE, 1, 0}));
    ASSERT_EQ(ask(blockRequest(0xC0, block)), Bytes({0xC0, 1, 0}));
    ASSERT_EQ(ask(blockRequest(0xD0, block)), Bytes({0xD0, 1, 0}));
    // Payloads are at most 62 bytes, so a 16384-byte block takes 264 full pieces and one of 16,
    // 265 requests in all.
    for (size_t offset = 0; offset < content.size(); offset += 62) {
        const size_t piece = std::min<size_t>(62, content.size() - offset);
        Bytes data{0xD1, uint8_t(piece)};
        data.insert(data.end(), content.begin() + long(offset), content.begin() + long(offset + piece));
        ASSERT_EQ(ask(data), Bytes({0xD1, 1, 0}));
    }
    ASSERT_EQ(ask({0xAF, 0}), Bytes({0xAF, 1, 0}));
    exchange.close();
    // Marking after the close keeps this write traffic from being counted against the operation
    // under test.
    markTrace();
}

Bytes NandFixture::blockContent(uint32_t block)
{
    Bytes content;
    exchange.open();
    // Reading continues only when A3 is acknowledged with status 0; otherwise the result stays
    // empty.
    if (ask(blockRequest(0xA3, block)) == Bytes({0xA3, 1, 0})) {
        for (;;) {
            const Bytes reply = ask({0xA4, 0});
            // Stops at the first reply that is too short, answers another opcode, carries no
            // payload or claims more bytes than it holds.
            if (reply.size() < 2 || reply[0] != 0xA4 || reply[1] == 0 || reply.size() < size_t(2 + reply[1]))
                break;
            content.insert(content.end(), reply.begin() + 2, reply.begin() + 2 + reply[1]);
        }
    }
    exchange.close();
    return content;
}

uint32_t NandFixture::fatStartBlock()
{
    exchange.open();
    const Bytes reply = ask({0xA5, 0});
    exchange.close();
    // Any reply other than exactly opcode, length 4 and four value bytes yields ~0u (0xFFFFFFFF),
    // which no test expects as a start block.
    if (reply.size() != 6 || reply[0] != 0xA5 || reply[1] != 4)
        return ~0u;
    return uint32_t(reply[2]) | uint32_t(reply[3]) << 8 | uint32_t(reply[4]) << 16 | uint32_t(reply[5]) << 24;
}

void NandFixture::markTrace()
{
    traceMark_ = simulated.traceLines().size();
}

std::vector<Bytes> NandFixture::requests() const
{
    std::vector<Bytes> out;
    // Only lines after traceMark_ count; "TX none" lines carry no bytes and are skipped.
    for (const QString &line : simulated.traceLines().mid(traceMark_))
        if (line.startsWith(QLatin1String("TX ")) && line != QLatin1String("TX none")) {
            const QByteArray bytes = QByteArray::fromHex(line.mid(3).toLatin1());
            out.emplace_back(bytes.begin(), bytes.end());
        }
    return out;
}

std::vector<uint8_t> NandFixture::opcodes() const
{
    std::vector<uint8_t> out;
    for (const Bytes &r : requests())
        out.push_back(r[0]);
    return out;
}

int NandFixture::opens() const
{
    // Every OPEN line counts, whether or not that open succeeded.
    const QStringList lines = simulated.traceLines().mid(traceMark_);
    return int(std::count_if(lines.begin(), lines.end(),
                             [](const QString &line) { return line.startsWith(QLatin1String("OPEN ")); }));
}

bool NandFixture::boxOpen() const
{
    // Ignores the mark and reads the whole trace from the newest line back. A CLOSE found first
    // means closed, an OPEN ending in " 1" means the box was left open, and an empty trace means
    // closed.
    const QStringList lines = simulated.traceLines();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (*it == QLatin1String("CLOSE"))
            return false;
        if (it->startsWith(QLatin1String("OPEN ")))
            return it->endsWith(QLatin1String(" 1"));
    }
    return false;
}

QByteArray NandFixture::logText()
{
    return ::logText(log, simulated.filePath("Varnel Log.txt"));
}
