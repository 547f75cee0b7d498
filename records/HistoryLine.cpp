#include "records/HistoryLine.h"

#include <QStringDecoder>

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace ondemand = simdjson::ondemand;

struct HistoryLineReader::Parser {
    ondemand::parser json;
    // The line, then the padding simdjson reads past a text's end, zeroed.
    std::vector<char> padded;
};

namespace {
// A record is 4 deep, the line's object being level 1. The check of a value the history doesn't
// show goes one call deeper for each level, so the cap bounds the stack a reading thread needs:
// 1024 levels overflowed it under AddressSanitizer.
constexpr int kMaxDepth = 64;

// The bit of a socket named in UTF-8; none for another name.
uint8_t socketBit(std::string_view name)
{
    if (name == "MASTER")
        return 1;
    if (name.size() == 6 && name.starts_with("PACK-") && name[5] >= '1' && name[5] <= '6')
        return uint8_t(1u << (name[5] - '0'));
    return 0;
}

// A number, as a whole number of Int's range (1.0 and 1e3 are whole) or zero. An integer that fits
// 64 bits is read as one, any other number as a double: simdjson 3.0's get_number() refuses longer
// integers and misreads some long fractions (1999999.999999999999 as 0), which get_double() reads.
template <typename Int>
bool number(ondemand::value &value, Int &out)
{
    out = 0;
    ondemand::number_type type{};
    if (value.get_number_type().get(type))
        return false;
    if (int64_t whole = 0; type == ondemand::number_type::signed_integer && !value.get_int64().get(whole)) {
        if (whole >= std::numeric_limits<Int>::min() && whole <= std::numeric_limits<Int>::max())
            out = Int(whole);
        return true;
    }
    double real = 0;
    if (value.get_double().get(real))
        return false;
    // The least Int is -2^k, exact as a double; 2^k is one past the greatest.
    constexpr double kLeast = double(std::numeric_limits<Int>::min());
    if (real >= kLeast && real < -kLeast && std::trunc(real) == real)
        out = Int(real);
    return true;
}

bool any(ondemand::value &value, int depth);

template <typename Field>
bool eachField(ondemand::object object, Field &&field)
{
    for (auto member : object) {
        ondemand::field entry;
        std::string_view key;
        if (std::move(member).get(entry) || entry.unescaped_key().get(key) || !field(key, entry.value()))
            return false;
    }
    return true;
}

// The fields of an object at `depth`, the line's own object being at 1.
template <typename Field>
bool eachField(ondemand::value &value, int depth, Field &&field)
{
    ondemand::object object;
    return depth <= kMaxDepth && !value.get_object().get(object) && eachField(object, field);
}

template <typename Element>
bool eachElement(ondemand::value &value, int depth, Element &&element)
{
    ondemand::array array;
    if (depth > kMaxDepth || value.get_array().get(array))
        return false;
    for (auto item : array) {
        ondemand::value entry;
        if (std::move(item).get(entry) || !element(entry))
            return false;
    }
    return true;
}

// Hands a value of the type wanted to `take`; checks one of another type, which leaves its field
// as it is. Every taker answers false for damage.
template <typename Take>
bool ifType(ondemand::value &value, ondemand::json_type wanted, int depth, Take &&take)
{
    ondemand::json_type type{};
    if (value.type().get(type))
        return false;
    return type == wanted ? take() : any(value, depth);
}

// Checks a value the history doesn't show: a line damaged anywhere reads as nothing.
bool any(ondemand::value &value, int depth)
{
    ondemand::json_type type{};
    if (value.type().get(type))
        return false;
    switch (type) {
    case ondemand::json_type::array:
        return eachElement(value, depth, [&](ondemand::value &entry) { return any(entry, depth + 1); });
    case ondemand::json_type::object:
        return eachField(value, depth, [&](std::string_view, ondemand::value &field) { return any(field, depth + 1); });
    case ondemand::json_type::number: {
        int64_t ignored = 0;
        return number(value, ignored);
    }
    case ondemand::json_type::string: {
        std::string_view text;
        return !value.get_string().get(text);
    }
    case ondemand::json_type::boolean: {
        bool flag = false;
        return !value.get_bool().get(flag);
    }
    case ondemand::json_type::null: {
        bool null = false;
        return !value.is_null().get(null) && null;
    }
    }
    return false;
}

template <typename Int>
bool whole(ondemand::value &value, Int &out, int depth)
{
    out = 0;
    return ifType(value, ondemand::json_type::number, depth, [&] { return number(value, out); });
}

// The string's UTF-8, valid until the parser reads the next line.
bool utf8(ondemand::value &value, std::string_view &out, int depth)
{
    out = {};
    return ifType(value, ondemand::json_type::string, depth, [&] { return !value.get_string().get(out); });
}

bool text(ondemand::value &value, QString &out, int depth)
{
    std::string_view bytes;
    if (!utf8(value, bytes, depth))
        return false;
    const QByteArrayView view(bytes.data(), qsizetype(bytes.size()));
    // QString::fromUtf8 drops a byte order mark at the start, which in a JSON string is a character.
    if (view.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder keepingMark(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        out = keepingMark.decode(view);
    } else {
        out = QString::fromUtf8(view);
    }
    return true;
}

bool flag(ondemand::value &value, bool &out, int depth)
{
    out = false;
    return ifType(value, ondemand::json_type::boolean, depth, [&] { return !value.get_bool().get(out); });
}

bool files(ondemand::value &value, QStringList &paths, int depth)
{
    paths.clear();
    return ifType(value, ondemand::json_type::array, depth, [&] {
        return eachElement(value, depth, [&](ondemand::value &entry) {
            QString path;
            const bool read = ifType(entry, ondemand::json_type::object, depth + 1, [&] {
                return eachField(entry, depth + 1, [&](std::string_view key, ondemand::value &field) {
                    return key == "path" ? text(field, path, depth + 2) : any(field, depth + 2);
                });
            });
            paths << path;
            return read;
        });
    });
}

bool sockets(ondemand::value &value, uint8_t &inUse, int depth)
{
    inUse = 0;
    return ifType(value, ondemand::json_type::array, depth, [&] {
        return eachElement(value, depth, [&](ondemand::value &entry) {
            std::string_view name;
            bool used = false;
            const bool read = ifType(entry, ondemand::json_type::object, depth + 1, [&] {
                return eachField(entry, depth + 1, [&](std::string_view key, ondemand::value &field) {
                    if (key == "socket")
                        return utf8(field, name, depth + 2);
                    if (key == "inUse")
                        return flag(field, used, depth + 2);
                    return any(field, depth + 2);
                });
            });
            if (used)
                inUse |= socketBit(name);
            return read;
        });
    });
}

bool totals(ondemand::value &value, HistoryLine &fields, int depth)
{
    fields.good = 0;
    fields.failed = 0;
    return ifType(value, ondemand::json_type::object, depth, [&] {
        return eachField(value, depth, [&](std::string_view key, ondemand::value &field) {
            if (key == "good")
                return whole(field, fields.good, depth + 1);
            if (key == "failed")
                return whole(field, fields.failed, depth + 1);
            return any(field, depth + 1);
        });
    });
}

// A job object; null, as a run of no job holds, or another type leaves none.
bool job(ondemand::value &value, std::optional<HistoryJob> &out, int depth)
{
    out.reset();
    return ifType(value, ondemand::json_type::object, depth, [&] {
        HistoryJob named;
        const bool read = eachField(value, depth, [&](std::string_view key, ondemand::value &field) {
            if (key == "name")
                return text(field, named.name, depth + 1);
            if (key == "sha256")
                return text(field, named.sha256, depth + 1);
            return any(field, depth + 1);
        });
        out = std::move(named);
        return read;
    });
}

bool lineFields(ondemand::object object, HistoryLine &fields)
{
    constexpr int depth = 2;
    return eachField(object, [&](std::string_view key, ondemand::value &value) {
        if (key == "record")
            return whole(value, fields.record, depth);
        if (key == "start")
            return text(value, fields.start, depth);
        if (key == "station")
            return text(value, fields.station, depth);
        if (key == "ending")
            return text(value, fields.ending, depth);
        if (key == "operation")
            return text(value, fields.operation, depth);
        if (key == "durationMs")
            return whole(value, fields.durationMs, depth);
        if (key == "files")
            return files(value, fields.paths, depth);
        if (key == "sockets")
            return sockets(value, fields.socketsInUse, depth);
        if (key == "totals")
            return totals(value, fields, depth);
        if (key == "job")
            return job(value, fields.job, depth);
        return any(value, depth);
    });
}
} // namespace

HistoryLineReader::HistoryLineReader() : parser_(std::make_unique<Parser>()) {}

HistoryLineReader::~HistoryLineReader() = default;

std::optional<HistoryLine> HistoryLineReader::read(QByteArrayView line)
{
    // A file saved by an editor may start with a byte order mark, which JSON readers pass over.
    if (line.startsWith("\xEF\xBB\xBF"))
        line = line.sliced(3);
    const auto size = size_t(line.size());
    std::vector<char> &padded = parser_->padded;
    if (padded.size() < size + simdjson::SIMDJSON_PADDING)
        padded.resize(size + simdjson::SIMDJSON_PADDING);
    std::copy(line.begin(), line.end(), padded.begin());
    std::fill_n(padded.begin() + qsizetype(size), simdjson::SIMDJSON_PADDING, '\0');

    ondemand::document document;
    ondemand::object object;
    HistoryLine fields;
    if (parser_->json.iterate(padded.data(), size, padded.size()).get(document) || document.get_object().get(object)
        || !lineFields(object, fields) || document.current_location().error() != simdjson::OUT_OF_BOUNDS)
        return std::nullopt;
    return fields;
}
