#include "records/HistoryLine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <cstring>
#include <limits>

namespace {
// The bit of a socket named in UTF-8; none for another name.
uint8_t socketBit(QByteArrayView name)
{
    if (name == "MASTER")
        return 1;
    if (name.size() == 6 && name.startsWith("PACK-") && name[5] >= '1' && name[5] <= '6')
        return uint8_t(1u << (name[5] - '0'));
    return 0;
}
} // namespace

std::optional<HistoryLine> jsonHistoryLine(QByteArrayView line)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromRawData(line.data(), line.size()), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject json = document.object();
    HistoryLine fields;
    fields.record = json.value(QLatin1String("record")).toInt();
    fields.start = json.value(QLatin1String("start")).toString();
    fields.ending = json.value(QLatin1String("ending")).toString();
    fields.operation = json.value(QLatin1String("operation")).toString();
    for (const QJsonValue file : json.value(QLatin1String("files")).toArray())
        fields.paths << file.toObject().value(QLatin1String("path")).toString();
    const QJsonObject totals = json.value(QLatin1String("totals")).toObject();
    fields.good = totals.value(QLatin1String("good")).toInt();
    fields.failed = totals.value(QLatin1String("failed")).toInt();
    fields.durationMs = json.value(QLatin1String("durationMs")).toInteger();
    for (const QJsonValue socket : json.value(QLatin1String("sockets")).toArray()) {
        const QJsonObject entry = socket.toObject();
        if (entry.value(QLatin1String("inUse")).toBool())
            fields.socketsInUse |= socketBit(entry.value(QLatin1String("socket")).toString().toUtf8());
    }
    return fields;
}

namespace {
// Reads JSON from the front of a line, and answers false, "not sure", as soon as it meets
// anything outside the plain form the program writes.
class QuickReader {
public:
    explicit QuickReader(QByteArrayView text) : p_(text.data()), end_(text.data() + text.size()) {}

    bool line(HistoryLine &fields)
    {
        unsigned seen = 0;
        if (!object([&](QByteArrayView key) { return topField(key, fields, seen); }))
            return false;
        space();
        return p_ == end_;
    }

private:
    // Deeper than records go; QJsonDocument has its own limit.
    static constexpr int kDepth = 32;
    // Integers up to 15 digits: exact in the double a QJsonValue may hold them in.
    static constexpr int kDigits = 15;

    void space()
    {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r'))
            ++p_;
    }

    bool take(char c)
    {
        space();
        if (p_ == end_ || *p_ != c)
            return false;
        ++p_;
        return true;
    }

    bool word(QByteArrayView w)
    {
        if (QByteArrayView(p_, end_ - p_).startsWith(w)) {
            p_ += w.size();
            return true;
        }
        return false;
    }

    // The size first: most keys are not the one asked for.
    static bool is(QByteArrayView key, QByteArrayView name)
    {
        return key.size() == name.size() && std::memcmp(key.data(), name.data(), size_t(key.size())) == 0;
    }

    // A field seen a second time: QJsonObject keeps one of them, and which is its affair.
    static bool first(unsigned &seen, unsigned bit)
    {
        if (seen & bit)
            return false;
        seen |= bit;
        return true;
    }

    template <typename Field>
    bool object(Field &&field)
    {
        if (!take('{'))
            return false;
        if (take('}'))
            return true;
        do {
            QByteArrayView key;
            space();
            if (!rawString(key) || !take(':'))
                return false;
            space();
            if (!field(key))
                return false;
        } while (take(','));
        return take('}');
    }

    template <typename Element>
    bool array(Element &&element)
    {
        if (!take('['))
            return false;
        if (take(']'))
            return true;
        do {
            space();
            if (!element())
                return false;
        } while (take(','));
        return take(']');
    }

    // One character of well-formed UTF-8: no overlong form, no surrogate, nothing past U+10FFFF.
    bool utf8()
    {
        const auto lead = uchar(*p_);
        int more = 0;
        char32_t c = 0;
        char32_t least = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1, c = lead & 0x1F, least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2, c = lead & 0x0F, least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3, c = lead & 0x07, least = 0x10000;
        } else {
            return false;
        }
        if (end_ - p_ <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            const auto next = uchar(p_[i]);
            if ((next & 0xC0) != 0x80)
                return false;
            c = c << 6 | (next & 0x3F);
        }
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        p_ += more + 1;
        return true;
    }

    // The bytes a string holds as they are: ASCII but for controls, quotes and backslashes.
    static constexpr std::array<bool, 256> kPlain = [] {
        std::array<bool, 256> plain{};
        for (int c = 0x20; c < 0x80; ++c)
            plain[size_t(c)] = c != '"' && c != '\\';
        return plain;
    }();

    // A string's bytes between its quotes, escapes left in.
    bool rawString(QByteArrayView &bytes)
    {
        if (p_ == end_ || *p_ != '"')
            return false;
        const char *begin = ++p_;
        while (p_ != end_) {
            while (p_ != end_ && kPlain[uchar(*p_)])
                ++p_;
            if (p_ == end_)
                break;
            const auto c = uchar(*p_);
            if (c == '"') {
                bytes = QByteArrayView(begin, p_ - begin);
                ++p_;
                return true;
            }
            if (c < 0x20)
                return false;
            if (c >= 0x80) {
                if (!utf8())
                    return false;
                continue;
            }
            if (c == '\\') {
                if (++p_ == end_)
                    return false;
                switch (*p_) {
                case '"':
                case '\\':
                case '/':
                case 'b':
                case 'f':
                case 'n':
                case 'r':
                case 't': break;
                default: return false;
                }
            }
            ++p_;
        }
        return false;
    }

    // A string without escapes, as its bytes.
    bool plainString(QByteArrayView &bytes) { return rawString(bytes) && !bytes.contains('\\'); }

    bool text(QString &out)
    {
        QByteArrayView raw;
        if (!rawString(raw))
            return false;
        if (!raw.contains('\\')) {
            out = QString::fromUtf8(raw);
            return true;
        }
        QByteArray plain;
        plain.reserve(raw.size());
        for (qsizetype i = 0; i < raw.size(); ++i) {
            char c = raw[i];
            if (c == '\\') {
                switch (c = raw[++i]) {
                case 'b': c = '\b'; break;
                case 'f': c = '\f'; break;
                case 'n': c = '\n'; break;
                case 'r': c = '\r'; break;
                case 't': c = '\t'; break;
                default: break;
                }
            }
            plain += c;
        }
        out = QString::fromUtf8(plain);
        return true;
    }

    bool integer(qint64 &value)
    {
        const bool negative = p_ != end_ && *p_ == '-';
        if (negative)
            ++p_;
        const char *digits = p_;
        value = 0;
        while (p_ != end_ && *p_ >= '0' && *p_ <= '9' && p_ - digits < kDigits)
            value = value * 10 + (*p_++ - '0');
        const qsizetype count = p_ - digits;
        if (count == 0 || (count > 1 && *digits == '0') || (negative && value == 0))
            return false;
        if (p_ != end_ && ((*p_ >= '0' && *p_ <= '9') || *p_ == '.' || *p_ == 'e' || *p_ == 'E'))
            return false;
        if (negative)
            value = -value;
        return true;
    }

    bool integer(int &value)
    {
        qint64 wide = 0;
        if (!integer(wide) || wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
            return false;
        value = int(wide);
        return true;
    }

    bool boolean(bool &value)
    {
        value = p_ != end_ && *p_ == 't';
        return word(value ? "true" : "false");
    }

    bool skip(int depth = 0)
    {
        if (p_ == end_)
            return false;
        switch (*p_) {
        case '"': {
            QByteArrayView ignored;
            return rawString(ignored);
        }
        case '{': return depth < kDepth && object([&](QByteArrayView) { return skip(depth + 1); });
        case '[': return depth < kDepth && array([&] { return skip(depth + 1); });
        case 't': return word("true");
        case 'f': return word("false");
        case 'n': return word("null");
        default: break;
        }
        qint64 ignored = 0;
        return integer(ignored);
    }

    bool topField(QByteArrayView key, HistoryLine &fields, unsigned &seen)
    {
        if (is(key, "record"))
            return first(seen, 1) && integer(fields.record);
        if (is(key, "start"))
            return first(seen, 2) && text(fields.start);
        if (is(key, "ending"))
            return first(seen, 4) && text(fields.ending);
        if (is(key, "operation"))
            return first(seen, 8) && text(fields.operation);
        if (is(key, "durationMs"))
            return first(seen, 16) && integer(fields.durationMs);
        if (is(key, "files"))
            return first(seen, 32) && array([&] { return file(fields.paths); });
        if (is(key, "sockets"))
            return first(seen, 64) && array([&] { return socket(fields.socketsInUse); });
        if (is(key, "totals"))
            return first(seen, 128) && totals(fields);
        return skip();
    }

    bool file(QStringList &paths)
    {
        QString path;
        unsigned seen = 0;
        const bool read =
            object([&](QByteArrayView key) { return is(key, "path") ? first(seen, 1) && text(path) : skip(1); });
        paths << path;
        return read;
    }

    bool socket(uint8_t &inUse)
    {
        QByteArrayView name;
        bool used = false;
        unsigned seen = 0;
        const bool read = object([&](QByteArrayView key) {
            if (is(key, "socket"))
                return first(seen, 1) && plainString(name);
            if (is(key, "inUse"))
                return first(seen, 2) && boolean(used);
            return skip(1);
        });
        if (used)
            inUse |= socketBit(name);
        return read;
    }

    bool totals(HistoryLine &fields)
    {
        unsigned seen = 0;
        return object([&](QByteArrayView key) {
            if (is(key, "good"))
                return first(seen, 1) && integer(fields.good);
            if (is(key, "failed"))
                return first(seen, 2) && integer(fields.failed);
            return skip(1);
        });
    }

    const char *p_;
    const char *end_;
};
} // namespace

std::optional<HistoryLine> quickHistoryLine(QByteArrayView line)
{
    HistoryLine fields;
    if (!QuickReader(line).line(fields))
        return std::nullopt;
    return fields;
}
