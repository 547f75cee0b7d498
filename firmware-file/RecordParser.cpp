#include "firmware-file/RecordParser.h"

#include "firmware-file/ImageAssembly.h"

#include <array>
#include <cstring>

namespace firmware {
namespace {

constexpr qsizetype kMaxLine = 1024;
constexpr uint8_t kNotHex = 0xFF;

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

// Why a record was refused; the parser adds the file and the line.
struct Refusal {
    int line = 0;
    QString why;
};

// One record's bytes, decoded from its hex digits.
struct Record {
    uint8_t bytes[kMaxLine / 2];
    int count = 0;
};

// Decodes pairs of hex digits; false on a character that is not one.
bool decode(const char *digits, qsizetype length, Record &record)
{
    uint8_t bad = 0;
    for (qsizetype i = 0; i + 1 < length; i += 2) {
        const uint8_t high = kHexValue[uint8_t(digits[i])];
        const uint8_t low = kHexValue[uint8_t(digits[i + 1])];
        bad |= high | low;
        record.bytes[i / 2] = uint8_t(high << 4 | low);
    }
    if (length % 2)
        bad |= kHexValue[uint8_t(digits[length - 1])];
    record.count = int(length / 2);
    return !(bad & 0xF0);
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

// Walks the lines of a text, numbering them from 1 and trimming blanks and line ends.
class Lines {
public:
    explicit Lines(QByteArrayView text) : at_(text.data()), end_(text.data() + text.size()) {}

    // The next line; false at the end of the text. `raw` is its length before trimming.
    bool next(const char *&begin, qsizetype &length, qsizetype &raw)
    {
        if (at_ == end_)
            return false;
        ++number_;
        const char *newline = static_cast<const char *>(std::memchr(at_, '\n', size_t(end_ - at_)));
        const char *stop = newline ? newline : end_;
        raw = stop - at_;
        begin = at_;
        const char *last = stop;
        while (begin < last && (*begin == ' ' || *begin == '\t'))
            ++begin;
        while (last > begin && (last[-1] == '\r' || last[-1] == ' ' || last[-1] == '\t'))
            --last;
        length = last - begin;
        at_ = newline ? newline + 1 : end_;
        return true;
    }
    int number() const { return number_; }

private:
    const char *at_;
    const char *end_;
    int number_ = 0;
};

// Parses one kind of record line; returns false with `refusal` set, and sets `ended` at the
// file's end record.
class HexRecords {
public:
    bool take(const char *line, qsizetype length, Record &record, ImageAssembly &data, QString &refusal, bool &ended)
    {
        if (line[0] != ':') {
            refusal = QStringLiteral("record does not start with ':'");
            return false;
        }
        if (!decode(line + 1, length - 1, record)) {
            refusal = QStringLiteral("bad hex digit");
            return false;
        }
        const uint8_t *b = record.bytes;
        if (length % 2 == 0 || record.count < 5 || record.count != b[0] + 5) {
            refusal = QStringLiteral("record length does not match its byte count");
            return false;
        }
        uint8_t sum = 0;
        for (int i = 0; i < record.count; ++i)
            sum = uint8_t(sum + b[i]);
        if (sum != 0) {
            refusal = QStringLiteral("bad checksum");
            return false;
        }
        const int count = b[0];
        const uint32_t offset = uint32_t(b[1]) << 8 | b[2];
        switch (b[3]) {
        case 0x00: {
            const uint64_t address = base_ + offset;
            if (address + uint64_t(count) > (uint64_t(1) << 32)) {
                refusal = QStringLiteral("address beyond 32 bits");
                return false;
            }
            data.add(address, b + 4, count, line_);
            return true;
        }
        case 0x01: ended = true; return true;
        case 0x02:
        case 0x04:
            if (count != 2) {
                refusal = QStringLiteral("extended address record must hold 2 bytes");
                return false;
            }
            base_ = uint64_t(bigEndian(b + 4, 2)) << (b[3] == 0x02 ? 4 : 16);
            return true;
        case 0x03:
        case 0x05: return true; // start addresses mean nothing to a programmer
        default: break;
        }
        refusal = QStringLiteral("unknown record type %1").arg(hexByte(b[3]));
        return false;
    }
    void setLine(int line) { line_ = line; }

private:
    uint64_t base_ = 0;
    int line_ = 0;
};

class SrecRecords {
public:
    bool take(const char *line, qsizetype length, Record &record, ImageAssembly &data, QString &refusal, bool &ended)
    {
        if (line[0] != 'S' || length < 2) {
            refusal = QStringLiteral("record does not start with 'S'");
            return false;
        }
        const char type = line[1];
        if (type < '0' || type > '9' || type == '4') {
            refusal = QStringLiteral("unknown record type S%1").arg(QChar(QLatin1Char(type)));
            return false;
        }
        if (!decode(line + 2, length - 2, record)) {
            refusal = QStringLiteral("bad hex digit");
            return false;
        }
        static constexpr int kAddressBytes[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};
        const int addressBytes = kAddressBytes[type - '0'];
        const uint8_t *b = record.bytes;
        if (length % 2 != 0 || record.count < 1 || record.count != b[0] + 1 || b[0] < addressBytes + 1) {
            refusal = QStringLiteral("record length does not match its byte count");
            return false;
        }
        uint8_t sum = 0;
        for (int i = 0; i < record.count; ++i)
            sum = uint8_t(sum + b[i]);
        if (sum != 0xFF) {
            refusal = QStringLiteral("bad checksum");
            return false;
        }
        const uint32_t value = bigEndian(b + 1, addressBytes);
        const int count = b[0] - addressBytes - 1;
        switch (type) {
        case '1':
        case '2':
        case '3':
            if (uint64_t(value) + uint64_t(count) > (uint64_t(1) << 32)) {
                refusal = QStringLiteral("address beyond 32 bits");
                return false;
            }
            data.add(value, b + 1 + addressBytes, count, line_);
            ++dataRecords_;
            return true;
        case '5':
        case '6':
            // A count that disagrees means records were lost.
            if (value != (dataRecords_ & (type == '5' ? 0xFFFFu : 0xFFFFFFu))) {
                refusal = QStringLiteral("record count %1 does not match the %2 data records before it")
                              .arg(value)
                              .arg(dataRecords_);
                return false;
            }
            return true;
        case '7':
        case '8':
        case '9': ended = true; return true;
        default: break; // S0, the header
        }
        return true;
    }
    void setLine(int line) { line_ = line; }

private:
    uint32_t dataRecords_ = 0;
    int line_ = 0;
};

template <typename Records>
Loaded parseWith(QByteArrayView text, Format format, const QString &name, bool exactLines)
{
    Loaded loaded;
    loaded.result = Loaded::Result::Refused;
    const auto refuse = [&](int line, const QString &why) {
        loaded.refusal = QStringLiteral("%1:%2: %3").arg(name).arg(line).arg(why);
        return loaded;
    };
    Records records;
    ImageAssembly data(exactLines, size_t(text.size() / 2));
    Record record;
    Lines lines(text);
    const char *line = nullptr;
    qsizetype length = 0;
    qsizetype raw = 0;
    bool ended = false;
    while (!ended && lines.next(line, length, raw)) {
        if (raw > kMaxLine)
            return refuse(lines.number(), QStringLiteral("line longer than %1 bytes").arg(kMaxLine));
        if (length == 0)
            continue;
        records.setLine(lines.number());
        QString why;
        if (!records.take(line, length, record, data, why, ended))
            return refuse(lines.number(), why);
    }
    if (!ended)
        return refuse(lines.number(), QStringLiteral("no end record; the file may be cut short"));
    if (data.empty()) {
        loaded.refusal = QStringLiteral("%1: holds no data").arg(name);
        return loaded;
    }
    ImageAssembly::Result built = data.build(format);
    if (built.spread) {
        loaded.refusal = QStringLiteral("%1: data spreads over 0x%2 bytes, more than %3 MB")
                             .arg(name)
                             .arg(built.spread, 0, 16)
                             .arg(kMaxImageBytes >> 20);
        return loaded;
    }
    if (built.overlap) {
        // Runs name their first line only; a second reading keeps every record's own.
        if (!exactLines)
            return parseWith<Records>(text, format, name, true);
        return refuse(built.overlap->line, QString::asprintf("data at 0x%08X overlaps other data with different bytes",
                                                             built.overlap->address));
    }
    loaded.result = Loaded::Result::Loaded;
    loaded.image = std::move(built.image);
    return loaded;
}

} // namespace

Loaded parseRecords(QByteArrayView text, Format format, const QString &name)
{
    if (format == Format::Srec)
        return parseWith<SrecRecords>(text, format, name, false);
    return parseWith<HexRecords>(text, format, name, false);
}

} // namespace firmware
