#include "firmware-file/RecordParser.h"

#include <QtEndian>

#include <array>
#include <cstring>
#include <memory>

namespace firmware {
namespace {

constexpr uint8_t kNotHex = 0xFF;
constexpr uint16_t kNotHexPair = 0x100;

constexpr std::array<uint8_t, 256> kHexValue = [] {
    std::array<uint8_t, 256> table{};
    table.fill(kNotHex);
    for (int c = 0; c < 10; ++c)
        table['0' + c] = uint8_t(c);
    for (int c = 0; c < 6; ++c) {
        table['A' + c] = uint8_t(10 + c);
        table['a' + c] = uint8_t(10 + c);
    }
    return table;
}();

// The byte of every pair of characters, indexed by the pair as a little-endian 16-bit load, or
// kNotHexPair: one look-up a byte keeps decoding fast enough to read a file twice.
const std::array<uint16_t, 65536> &hexPairs()
{
    static const auto table = [] {
        auto pairs = std::make_unique<std::array<uint16_t, 65536>>();
        for (size_t high = 0; high < 256; ++high)
            for (size_t low = 0; low < 256; ++low)
                (*pairs)[low << 8 | high] = kHexValue[high] == kNotHex || kHexValue[low] == kNotHex
                                                ? kNotHexPair
                                                : uint16_t(kHexValue[high] << 4 | kHexValue[low]);
        return pairs;
    }();
    return *table;
}

// One record's bytes, decoded from its hex digits, and their sum.
struct Record {
    uint8_t bytes[LineReader::kMaxLine / 2];
    int count = 0;
    uint8_t sum = 0;
};

// Decodes pairs of hex digits; false on a character that is not one.
bool decode(const char *digits, qsizetype length, Record &record)
{
    const std::array<uint16_t, 65536> &pairs = hexPairs();
    uint16_t bad = 0;
    uint8_t sum = 0;
    record.count = int(length / 2);
    for (int i = 0; i < record.count; ++i) {
        uint16_t pair;
        std::memcpy(&pair, digits + 2 * i, 2);
        const uint16_t value = pairs[qFromLittleEndian(pair)];
        bad |= value;
        record.bytes[i] = uint8_t(value);
        sum = uint8_t(sum + value);
    }
    record.sum = sum;
    if (length % 2 && kHexValue[uint8_t(digits[length - 1])] == kNotHex)
        return false;
    return !(bad & kNotHexPair);
}

uint32_t bigEndian(const uint8_t *bytes, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

QString hexByte(uint8_t value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

// The line without leading blanks and without trailing blanks and '\r'.
QByteArrayView trimmed(QByteArrayView line)
{
    const char *begin = line.data();
    const char *end = begin + line.size();
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    while (end > begin && (end[-1] == '\r' || end[-1] == ' ' || end[-1] == '\t'))
        --end;
    return QByteArrayView(begin, end - begin);
}

// Hands a data record's bytes to the sink; an empty record places nothing, wherever it points.
bool place(uint64_t address, const uint8_t *bytes, int count, DataSink &sink, QString &refusal)
{
    if (address + uint64_t(count) > (uint64_t(1) << 32)) {
        refusal = QStringLiteral("address beyond 32 bits");
        return false;
    }
    return count == 0 || sink.add(uint32_t(address), bytes, count, refusal);
}

// Each kind of record file: `take` reads one line (false with `refusal` set refuses it) and sets
// `ended` at the file's end record; `provenWhole` tells whether a file without one is whole all
// the same, and `unfinished` why it is refused when it is not.
class HexRecords {
public:
    bool take(QByteArrayView line, Record &record, DataSink &sink, QString &refusal, bool &ended)
    {
        if (line[0] != ':') {
            refusal = QStringLiteral("record does not start with ':'");
            return false;
        }
        if (!decode(line.data() + 1, line.size() - 1, record)) {
            refusal = QStringLiteral("bad hex digit");
            return false;
        }
        const uint8_t *b = record.bytes;
        if (line.size() % 2 == 0 || record.count < 5 || record.count != b[0] + 5) {
            refusal = QStringLiteral("record length does not match its byte count");
            return false;
        }
        if (record.sum != 0) {
            refusal = QStringLiteral("bad checksum");
            return false;
        }
        const int count = b[0];
        const uint32_t offset = uint32_t(b[1]) << 8 | b[2];
        switch (b[3]) {
        case 0x00: return data(offset, b + 4, count, sink, refusal);
        case 0x01: ended = true; return true;
        case 0x02:
        case 0x04:
            if (count != 2) {
                refusal = QStringLiteral("extended address record must hold 2 bytes");
                return false;
            }
            segmented_ = b[3] == 0x02;
            base_ = uint64_t(bigEndian(b + 4, 2)) << (segmented_ ? 4 : 16);
            return true;
        case 0x03:
        case 0x05: return true; // start addresses mean nothing to a programmer
        default: break;
        }
        refusal = QStringLiteral("unknown record type %1").arg(hexByte(b[3]));
        return false;
    }

    // Only its end record proves a HEX file whole.
    bool provenWhole() const { return false; }
    QString unfinished() const { return QStringLiteral("no end record; the file may be cut short"); }

private:
    bool data(uint32_t offset, const uint8_t *bytes, int count, DataSink &sink, QString &refusal)
    {
        // Under a segment address the offset wraps within the segment's 64 KB, as the 16-bit
        // format has it; a linear address goes on across 0xFFFF.
        const int beforeWrap = segmented_ ? std::min(count, int(0x10000 - offset)) : count;
        if (!place(base_ + offset, bytes, beforeWrap, sink, refusal))
            return false;
        return beforeWrap == count || place(base_, bytes + beforeWrap, count - beforeWrap, sink, refusal);
    }

    uint64_t base_ = 0;
    bool segmented_ = false;
};

class SrecRecords {
public:
    bool take(QByteArrayView line, Record &record, DataSink &sink, QString &refusal, bool &ended)
    {
        if (line[0] != 'S' || line.size() < 2) {
            refusal = QStringLiteral("record does not start with 'S'");
            return false;
        }
        const char type = line[1];
        if (type < '0' || type > '9' || type == '4') {
            refusal = QStringLiteral("unknown record type S%1").arg(QChar(QLatin1Char(type)));
            return false;
        }
        if (!decode(line.data() + 2, line.size() - 2, record)) {
            refusal = QStringLiteral("bad hex digit");
            return false;
        }
        static constexpr int kAddressBytes[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};
        const int addressBytes = kAddressBytes[type - '0'];
        const uint8_t *b = record.bytes;
        if (line.size() % 2 != 0 || record.count < 1 || record.count != b[0] + 1 || b[0] < addressBytes + 1) {
            refusal = QStringLiteral("record length does not match its byte count");
            return false;
        }
        if (record.sum != 0xFF) {
            refusal = QStringLiteral("bad checksum");
            return false;
        }
        const uint32_t value = bigEndian(b + 1, addressBytes);
        const int count = b[0] - addressBytes - 1;
        switch (type) {
        case '1':
        case '2':
        case '3': ++dataRecords_; return place(value, b + 1 + addressBytes, count, sink, refusal);
        case '5':
        case '6':
            // A count that disagrees means records were lost.
            if (value != (dataRecords_ & (type == '5' ? 0xFFFFu : 0xFFFFFFu))) {
                refusal = QStringLiteral("record count %1 does not match the %2 data records before it")
                              .arg(value)
                              .arg(dataRecords_);
                return false;
            }
            counted_ = dataRecords_;
            counts_ = true;
            return true;
        case '7':
        case '8':
        case '9': ended = true; return true;
        default: break; // S0, the header
        }
        return true;
    }

    // Converters leave the end record out when no start address is given, and write the count
    // instead; a count after the last data record proves the file whole as well.
    bool provenWhole() const { return counts_ && counted_ == dataRecords_; }

    QString unfinished() const
    {
        if (counts_)
            return QStringLiteral("no end record (S7, S8 or S9), and data records follow the last record count (S5 "
                                  "or S6); the file may be cut short");
        return QStringLiteral("no end record (S7, S8 or S9) and no record count (S5 or S6); the file may be cut short");
    }

private:
    uint32_t dataRecords_ = 0;
    uint32_t counted_ = 0;
    bool counts_ = false;
};

template <typename Records>
std::optional<RecordRefusal> readWith(LineReader &lines, DataSink &sink)
{
    Records records;
    Record record;
    QByteArrayView raw;
    bool ended = false;
    while (!ended && lines.next(raw)) {
        if (raw.size() > LineReader::kMaxLine)
            return RecordRefusal{lines.number(), QStringLiteral("line longer than %1 bytes").arg(LineReader::kMaxLine)};
        const QByteArrayView line = trimmed(raw);
        if (line.isEmpty())
            continue;
        QString why;
        if (!records.take(line, record, sink, why, ended))
            return RecordRefusal{lines.number(), why};
    }
    if (ended || records.provenWhole())
        return std::nullopt;
    return RecordRefusal{lines.number(), records.unfinished()};
}

} // namespace

std::optional<RecordRefusal> readRecords(LineReader &lines, Format format, DataSink &sink)
{
    if (format == Format::Srec)
        return readWith<SrecRecords>(lines, sink);
    return readWith<HexRecords>(lines, sink);
}

} // namespace firmware
