/*
 * Turns scenario JSON text into a Scenario. parseScenario checks that the text is an object and
 * validates "boxes", then hands each remaining section to a reader in the anonymous namespace.
 * Each reader overwrites only the fields whose keys hold a value of the right kind, so everything
 * else keeps the defaults from Scenario.h. Numbers go through jsonNumber and are skipped when they
 * exceed the field's type. Only text that isn't a JSON object and a bad "boxes" list produce an
 * error; other unusable entries are dropped or left at their defaults without a word.
 */
#include "box-simulator/Scenario.h"

#include "box-simulator/JsonNumber.h"
#include "box-simulator/Reply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <limits>

namespace {

// Keeps a mistyped scenario from asking for an absurd amount of memory per block.
constexpr uint32_t kMaxNandBlockSize = 16 * 1024 * 1024;

// Leaves target untouched unless the key holds a number jsonNumber accepts that is no larger than
// T's maximum, so an out-of-range value is ignored rather than wrapped: a "chipId" of 300 read
// into a uint8_t keeps the previous id instead of becoming 44.
template <typename T>
void readNumber(const QJsonObject &object, const char *key, T &target)
{
    if (auto value = jsonNumber(object.value(QLatin1String(key))); value && *value <= std::numeric_limits<T>::max())
        target = T(*value);
}

// Same rule as readNumber, but for an optional: a missing or out-of-range key leaves the optional
// as it was, which for a fresh SocketChip means unset.
template <typename T>
void readOptional(const QJsonObject &object, const char *key, std::optional<T> &target)
{
    if (auto value = jsonNumber(object.value(QLatin1String(key))); value && *value <= std::numeric_limits<T>::max())
        target = T(*value);
}

// Only a JSON true or false counts; 1, 0 or the string "true" leave target as it was.
void readBool(const QJsonObject &object, const char *key, bool &target)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isBool())
        target = value.toBool();
}

// Builds a whole new table, one entry per array item in order; an item that isn't an object still
// yields an entry with every default.
DeviceTable readDevices(const QJsonArray &array)
{
    DeviceTable table;
    for (const QJsonValue &item : array) {
        const QJsonObject object = item.toObject();
        DeviceEntry entry;
        readNumber(object, "number", entry.number);
        entry.name = object.value(QLatin1String("name")).toString().toStdString();
        // Any family but exactly "nand", a missing one included, is taken as a target device.
        entry.family = object.value(QLatin1String("family")).toString() == QLatin1String("nand") ? DeviceFamily::Nand
                                                                                                 : DeviceFamily::Target;
        readNumber(object, "sectorKB", entry.sectorSizeKB);
        readNumber(object, "flashKB", entry.flashSizeKB);
        readNumber(object, "chipId", entry.chipId);
        readNumber(object, "manufId", entry.interFlashManufId);
        readNumber(object, "devId", entry.interFlashDevId);
        // The Read ID length is worked out from the ids just read, and only then may
        // "readIdLength" override it; reading the override first would let the computed value
        // overwrite it.
        entry.readIdLength = defaultReadIdLength(entry.interFlashManufId, entry.interFlashDevId);
        readNumber(object, "readIdLength", entry.readIdLength);
        table.push_back(entry);
    }
    return table;
}

// Pairs entries with sockets by index: entries past the seventh are ignored, and sockets with no
// entry keep their defaults.
void readSockets(const QJsonArray &array, std::array<SocketChip, kSocketCount> &sockets)
{
    for (int i = 0; i < kSocketCount && i < array.size(); ++i) {
        const QJsonObject object = array.at(i).toObject();
        SocketChip &chip = sockets[size_t(i)];
        readBool(object, "present", chip.present);
        readOptional(object, "chipId", chip.chipId);
        readOptional(object, "manufId", chip.interFlashManufId);
        readOptional(object, "devId", chip.interFlashDevId);
    }
}

void readNand(const QJsonObject &object, NandGeometry &nand)
{
    // Only the key's presence is checked, so a deviceName that isn't a string becomes an empty
    // name.
    if (object.contains(QLatin1String("deviceName")))
        nand.deviceName = object.value(QLatin1String("deviceName")).toString().toStdString();
    readNumber(object, "blockSize", nand.blockSize);
    // The cap applies after reading and to the default too: a blockSize of 100000000 is stored as
    // 16777216.
    nand.blockSize = std::min(nand.blockSize, kMaxNandBlockSize);
    readNumber(object, "totalBlocks", nand.totalBlocks);
    readNumber(object, "fatStartBlock", nand.fatStartBlock);
    // A present "badBlocks" replaces the list; entries that aren't usable numbers are skipped, and
    // duplicates are kept.
    if (object.contains(QLatin1String("badBlocks"))) {
        nand.badBlocks.clear();
        for (const QJsonValue &block : object.value(QLatin1String("badBlocks")).toArray())
            if (auto value = jsonNumber(block); value && *value <= std::numeric_limits<uint32_t>::max())
                nand.badBlocks.push_back(uint32_t(*value));
    }
}

// A packet as hex text, two digits a byte, blanks between bytes optional: "a1 04 05 00 00 80".
std::optional<std::vector<uint8_t>> packetBytes(const QJsonValue &value)
{
    // A value that isn't a string becomes empty text and is rejected below.
    QByteArray text = value.toString().toLatin1();
    // Only spaces are removed; tabs or other separators fail the hex test.
    text.replace(' ', QByteArray());
    const bool hex = std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(uchar(c)); });
    // Rejects odd digit counts and packets longer than a reply can hold: "a1 04 05" gives six
    // digits and three bytes, while "a1 0" leaves three digits and fails.
    if (!hex || text.size() % 2 != 0 || text.isEmpty() || text.size() / 2 > Reply::kCapacity)
        return std::nullopt;
    const QByteArray bytes = QByteArray::fromHex(text);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// A script with one unreadable reply is left out whole, so no reply answers a request it wasn't
// written for.
std::optional<ScriptedReplies> readScript(const QJsonObject &object)
{
    // A missing opcode stays 0, and a script with no "replies" is kept with an empty list.
    ScriptedReplies script;
    readNumber(object, "opcode", script.opcode);
    for (const QJsonValue &item : object.value(QLatin1String("replies")).toArray()) {
        auto bytes = packetBytes(item);
        if (!bytes)
            return std::nullopt;
        script.replies.push_back(std::move(*bytes));
    }
    return script;
}

// Names must match in lowercase exactly; anything else drops the fault that carries it.
std::optional<SocketOperation> operationNamed(const QString &name)
{
    if (name == QLatin1String("erase"))
        return SocketOperation::Erase;
    if (name == QLatin1String("program"))
        return SocketOperation::Program;
    if (name == QLatin1String("verify"))
        return SocketOperation::Verify;
    return std::nullopt;
}

void readFaults(const QJsonObject &object, FaultPlan &faults)
{
    readNumber(object, "failWrite", faults.failWrite);
    readNumber(object, "failRead", faults.failRead);
    readBool(object, "staleReplyAtOpen", faults.staleReplyAtOpen);
    readNumber(object, "unplugAfter", faults.unplugAfter);
    readNumber(object, "readIdLength", faults.readIdLength);
    for (const QJsonValue &item : object.value(QLatin1String("socketFaults")).toArray()) {
        const QJsonObject fault = item.toObject();
        const auto operation = operationNamed(fault.value(QLatin1String("operation")).toString());
        SocketFault entry;
        readNumber(fault, "socket", entry.socket);
        readNumber(fault, "address", entry.address);
        // A socket fault is kept only with a known operation and a socket from 0 to kSocketCount -
        // 1; a missing address means 0.
        if (operation && entry.socket >= 0 && entry.socket < kSocketCount) {
            entry.operation = *operation;
            faults.socketFaults.push_back(entry);
        }
    }
    // Every NAND reply fault is kept, even one with neither echo nor length set.
    for (const QJsonValue &item : object.value(QLatin1String("nandReplies")).toArray()) {
        const QJsonObject fault = item.toObject();
        NandReplyFault entry;
        readNumber(fault, "opcode", entry.opcode);
        readOptional(fault, "echo", entry.echo);
        readOptional(fault, "length", entry.length);
        faults.nandReplies.push_back(entry);
    }
    for (const QJsonValue &item : object.value(QLatin1String("shortReplies")).toArray()) {
        const QJsonObject fault = item.toObject();
        ShortReplyFault entry;
        readNumber(fault, "opcode", entry.opcode);
        readNumber(fault, "size", entry.size);
        // The size must fit a reply and leave at least one byte; a missing size keeps the default
        // of 2.
        if (entry.size >= 1 && entry.size <= Reply::kCapacity)
            faults.shortReplies.push_back(entry);
    }
    // A script that readScript rejected is skipped, and the ones after it are still read.
    for (const QJsonValue &item : object.value(QLatin1String("scriptedReplies")).toArray())
        if (auto script = readScript(item.toObject()))
            faults.scriptedReplies.push_back(std::move(*script));
}

// Empty when every entry is a serial of its own; otherwise what is wrong.
QString readBoxes(const QJsonValue &value, QStringList &boxes)
{
    // A value that isn't an array becomes an empty list and is reported like an empty one.
    const QJsonArray list = value.toArray();
    if (list.isEmpty())
        return QStringLiteral("\"boxes\" is not a list of one or more serials");
    // Stops at the first bad entry and names it counting from 1; serials already appended stay in
    // boxes, which parseScenario throws away on error.
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString serial = list.at(i).toString();
        if (!isPlainSerial(serial))
            return QStringLiteral("\"boxes\" entry %1 is not a serial: 1 to 63 letters, digits, '.', '_' or '-', "
                                  "not starting with '.'")
                .arg(i + 1);
        // Boxes told apart by case alone would share their folder where names ignore case.
        if (boxes.contains(serial, Qt::CaseInsensitive))
            return QStringLiteral("\"boxes\" names %1 twice").arg(serial);
        boxes.append(serial);
    }
    return {};
}

} // namespace

bool isPlainSerial(const QString &serial)
{
    // Built once and shared by every call; the first class leaves out '.', and {0,62} allows up to
    // 62 more characters, 63 in all.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]{0,62}$"));
    return plain.match(serial).hasMatch();
}

ScenarioLoad parseScenario(const QByteArray &json)
{
    ScenarioLoad load;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Valid JSON that is an array or a plain value has no parse error, so it gets its own message;
    // either way load still holds the defaults.
    if (!document.isObject()) {
        load.error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                  : QStringLiteral("not a JSON object");
        return load;
    }
    const QJsonObject root = document.object();
    Scenario &scenario = load.scenario;
    // Without "boxes" the list stays empty, which stands for the single box.
    if (root.contains(QLatin1String("boxes"))) {
        load.error = readBoxes(root.value(QLatin1String("boxes")), scenario.boxes);
        if (!load.error.isEmpty())
            return {Scenario{}, load.error};
    }
    // A present "devices" replaces the whole default table; an empty array leaves no devices at
    // all.
    if (root.contains(QLatin1String("devices")))
        scenario.devices = readDevices(root.value(QLatin1String("devices")).toArray());
    // A missing or non-object section becomes an empty object, so its reader changes nothing.
    const QJsonObject firmware = root.value(QLatin1String("firmware")).toObject();
    readNumber(firmware, "device", scenario.firmware.device);
    readNumber(firmware, "version", scenario.firmware.version);
    readNumber(firmware, "size", scenario.firmware.size);
    const QJsonObject boxFlash = root.value(QLatin1String("boxFlash")).toObject();
    readNumber(boxFlash, "sizeKB", scenario.boxFlashSizeKB);
    readNumber(boxFlash, "flashId", scenario.boxFlashId);
    readSockets(root.value(QLatin1String("sockets")).toArray(), scenario.sockets);
    readNand(root.value(QLatin1String("nand")).toObject(), scenario.nand);
    readNumber(root, "latencyUs", scenario.latencyUs);
    readBool(root, "realTimeouts", scenario.realTimeouts);
    readFaults(root.value(QLatin1String("faults")).toObject(), scenario.faults);
    return load;
}
