/*
 * Loads the settings that pick the USB box and how it is spoken to. A JSON file's fields are read
 * over the defaults, and each reader leaves its target alone when the key is absent; a bad value
 * stops reading with a message that names the key. parseUsbConfig chains the readers with &&, so
 * the first failure ends reading and its message is the one returned, while the config handed back
 * keeps whatever was read before it. loadUsbConfig reads the file from a folder when there is one,
 * then lets the device environment variable replace the ids and the serial.
 */
#include "usb-driver/UsbConfig.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <limits>
#include <optional>

namespace {
const char kFileName[] = "quellink-usb.json";
const char kDeviceVariable[] = "QUELLINK_USB_DEVICE";

// One reading for every number of the file: text is hexadecimal, as USB ids and endpoint
// addresses are written ("0x04B4" or "04B4"), and a JSON number must be whole. Nothing is read as
// decimal or octal text, and nothing is rounded.
std::optional<uint64_t> settingNumber(const QJsonValue &value, uint64_t maximum)
{
    // JSON numbers arrive as doubles. A negative, fractional or too large value, such as 1.5 or
    // 70000 for a 16-bit field, is refused rather than truncated.
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (number >= 0 && number <= double(maximum) && std::floor(number) == number)
            return uint64_t(number);
        return std::nullopt;
    }
    if (!value.isString())
        return std::nullopt;
    // The \A and \z anchors refuse any surrounding text, for example "12 " or "x12". At most 16
    // digits fit 64 bits, so the conversion below can't overflow. "0x04B4" captures "04B4", which
    // is 1204.
    static const QRegularExpression hexText(QStringLiteral("\\A(?:0[xX])?([0-9A-Fa-f]{1,16})\\z"));
    const QRegularExpressionMatch match = hexText.match(value.toString());
    if (!match.hasMatch())
        return std::nullopt;
    const uint64_t number = match.captured(1).toULongLong(nullptr, 16);
    // The range check happens after conversion: "10000" is 65536, which is refused for a 16-bit id
    // whose maximum is 65535.
    if (number > maximum)
        return std::nullopt;
    return number;
}

// The value as the file writes it, so that the message shows what was read.
QString jsonText(const QJsonValue &value)
{
    // Wrapping the value in a one-element array lets any JSON value be serialised, strings with
    // their quotes included. mid then drops the brackets, so "abc" becomes ["abc"] and then "abc"
    // with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// An absent key succeeds and keeps the target's current value. The maximum comes from T, so the
// same code bounds the uint8_t and uint16_t fields: interface 300 is refused as "at most FF" and
// "at most 255".
template <typename T>
bool readNumber(const QJsonObject &object, const char *key, T &target, QString &error)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined())
        return true;
    constexpr uint64_t maximum = std::numeric_limits<T>::max();
    const auto number = settingNumber(value, maximum);
    if (!number) {
        // The three-string arg fills %1 to %3, and the second call fills the remaining %4 with the
        // same maximum in decimal.
        error = QStringLiteral("%1: %2 is neither hexadecimal text (\"0x1234\" or \"1234\", at most %3) nor a whole "
                               "number (at most %4)")
                    .arg(QLatin1String(key), jsonText(value), QString::number(maximum, 16).toUpper())
                    .arg(maximum);
        return false;
    }
    target = T(*number);
    return true;
}

// address starts as the current target, so an absent key still has its default checked. 0x81
// passes as IN. 0x01 fails as IN, and 0x80 fails because its endpoint number, bits 0 to 3, is
// zero.
bool readEndpoint(const QJsonObject &object, const char *key, bool in, uint8_t &target, QString &error)
{
    uint8_t address = target;
    if (!readNumber(object, key, address, error))
        return false;
    // Bit 7 is the direction; bits 4 to 6 are reserved.
    if (bool(address & 0x80) != in || (address & 0x70) || !(address & 0x0F)) {
        error = QStringLiteral("%1 0x%2 is no %3 endpoint address")
                    .arg(key)
                    .arg(address, 2, 16, QLatin1Char('0'))
                    .arg(in ? "IN" : "OUT");
        return false;
    }
    target = address;
    return true;
}

bool readTransfer(const QJsonObject &object, UsbConfig::Transfer &target, QString &error)
{
    const QJsonValue value = object.value(QLatin1String("transfer"));
    if (value.isUndefined())
        return true;
    // Only the exact lowercase texts match. "Bulk" or a number is refused.
    if (value == QLatin1String("bulk"))
        target = UsbConfig::Transfer::Bulk;
    else if (value == QLatin1String("interrupt"))
        target = UsbConfig::Transfer::Interrupt;
    else {
        error = QStringLiteral("transfer is neither \"bulk\" nor \"interrupt\"");
        return false;
    }
    return true;
}

bool readSerial(const QJsonObject &object, QString &target, QString &error)
{
    const QJsonValue value = object.value(QLatin1String("serial"));
    if (value.isUndefined())
        return true;
    if (!value.isString()) {
        error = QStringLiteral("serial is not a text");
        return false;
    }
    target = value.toString();
    return true;
}

// The length check refuses "4B4" and "004B4". Four hex digits always fit 16 bits, so the cast
// loses nothing.
bool hexId(const QString &text, uint16_t &target)
{
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    if (!ok || text.size() != 4)
        return false;
    target = uint16_t(value);
    return true;
}
} // namespace

UsbConfigLoad parseUsbConfig(const QByteArray &json, UsbConfig config)
{
    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parse);
    if (parse.error != QJsonParseError::NoError)
        return {config, parse.errorString()};
    if (!document.isObject())
        return {config, QStringLiteral("not a JSON object")};
    const QJsonObject object = document.object();
    QString error;
    // The chain's result is unused. A reader sets error only when it fails, so error ends up empty
    // or naming the first failure.
    readNumber(object, "vendorId", config.vendorId, error) && readNumber(object, "productId", config.productId, error)
        && readSerial(object, config.serial, error) && readNumber(object, "interface", config.interface, error)
        && readEndpoint(object, "outEndpoint", false, config.outEndpoint, error)
        && readEndpoint(object, "inEndpoint", true, config.inEndpoint, error)
        && readTransfer(object, config.transfer, error);
    return {config, error};
}

// Everything after the second colon, further colons included, is the serial: "04b4:1004:AB:1"
// gives ids 04b4 and 1004 and serial "AB:1".
UsbConfigLoad applyDeviceOverride(const QString &text, UsbConfig config)
{
    const int firstColon = text.indexOf(QLatin1Char(':'));
    const int secondColon = firstColon < 0 ? -1 : text.indexOf(QLatin1Char(':'), firstColon + 1);
    const QString vendor = text.left(firstColon);
    const QString product =
        secondColon < 0 ? text.mid(firstColon + 1) : text.mid(firstColon + 1, secondColon - firstColon - 1);
    if (firstColon < 0 || !hexId(vendor, config.vendorId) || !hexId(product, config.productId))
        return {config, QStringLiteral("%1 is not vvvv:pppp[:serial]").arg(kDeviceVariable)};
    // A serial from the file is dropped when the variable gives none. "04b4:1004:" gives an empty
    // serial as well.
    config.serial = secondColon < 0 ? QString() : text.mid(secondColon + 1);
    return {config, {}};
}

// A missing file is not an error and leaves the defaults. After a file error the variable is not
// applied.
UsbConfigLoad loadUsbConfig(const QString &folder)
{
    UsbConfigLoad load;
    QFile file(QDir(folder).filePath(QLatin1String(kFileName)));
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            return {load.config, QStringLiteral("%1: %2").arg(file.fileName(), file.errorString())};
        load = parseUsbConfig(file.readAll());
        if (!load.error.isEmpty()) {
            load.error = QStringLiteral("%1: %2").arg(file.fileName(), load.error);
            return load;
        }
    }
    // A set but empty variable has no colon, so it is an error, not ignored.
    if (qEnvironmentVariableIsSet(kDeviceVariable))
        return applyDeviceOverride(qEnvironmentVariable(kDeviceVariable), load.config);
    return load;
}
