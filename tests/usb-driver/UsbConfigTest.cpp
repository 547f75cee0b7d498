/*
 * Checks parseUsbConfig, which reads a JSON object over UsbConfig's defaults and reports an error
 * instead of falling back on a default, and applyDeviceOverride, which sets the ids and serial
 * from text of the form vendor:product or vendor:product:serial. Both give a UsbConfigLoad whose
 * error text is empty on success, and the tests check that numbers mean the same in both places.
 */
#include "usb-driver/UsbConfig.h"

#include <gtest/gtest.h>

TEST(UsbConfig, FileFieldsOverTheDefaults)
{
    // Mixes hex text ("0x04B4") with a plain JSON number (4100, which is 0x1004) in one object.
    const UsbConfigLoad load = parseUsbConfig(R"({"vendorId": "0x04B4", "productId": 4100, "serial": "Q-17",
        "interface": 1, "outEndpoint": "0x02", "inEndpoint": "0x83", "transfer": "interrupt"})");
    EXPECT_TRUE(load.error.isEmpty()) << load.error.toStdString();
    EXPECT_EQ(load.config.vendorId, 0x04B4);
    EXPECT_EQ(load.config.productId, 4100);
    EXPECT_EQ(load.config.serial, "Q-17");
    EXPECT_EQ(load.config.interface, 1);
    EXPECT_EQ(load.config.outEndpoint, 0x02);
    EXPECT_EQ(load.config.inEndpoint, 0x83);
    EXPECT_EQ(load.config.transfer, UsbConfig::Transfer::Interrupt);

    // An empty object yields every default: ids 0x1209 and 0x0001, out endpoint 0x01, in endpoint
    // 0x81, bulk transfer.
    const UsbConfigLoad empty = parseUsbConfig("{}");
    EXPECT_TRUE(empty.error.isEmpty());
    EXPECT_EQ(empty.config.vendorId, 0x1209);
    EXPECT_EQ(empty.config.productId, 0x0001);
    EXPECT_EQ(empty.config.outEndpoint, 0x01);
    EXPECT_EQ(empty.config.inEndpoint, 0x81);
    EXPECT_EQ(empty.config.transfer, UsbConfig::Transfer::Bulk);
}

TEST(UsbConfig, WrongValuesAreErrorsNotDefaults)
{
    // Each is refused: not an object, broken JSON, an id one past 16 bits, a negative id, a serial
    // that is not text, an interface past 8 bits, endpoints with the wrong direction bit, and
    // endpoint numbers 0 (0x80) and 17 (0x11).
    const char *wrong[] = {
        "[1]",
        "{",
        R"({"vendorId": "0x10000"})",
        R"({"productId": -1})",
        R"({"serial": 12})",
        R"({"interface": 256})",
        R"({"outEndpoint": "0x81"})",
        R"({"inEndpoint": "0x01"})",
        R"({"inEndpoint": "0x80"})",
        R"({"outEndpoint": "0x11"})",
        R"({"transfer": "isochronous"})",
    };
    for (const char *json : wrong)
        EXPECT_FALSE(parseUsbConfig(json).error.isEmpty()) << json;
}

TEST(UsbConfig, DeviceVariableNamesIdsAndSerial)
{
    UsbConfig file;
    file.serial = "from the file";
    file.inEndpoint = 0x82;
    // Without a serial part the serial is cleared, while fields the text does not name, such as
    // inEndpoint, keep the file's values.
    const UsbConfigLoad ids = applyDeviceOverride("04b4:1004", file);
    EXPECT_TRUE(ids.error.isEmpty());
    EXPECT_EQ(ids.config.vendorId, 0x04B4);
    EXPECT_EQ(ids.config.productId, 0x1004);
    EXPECT_TRUE(ids.config.serial.isEmpty());
    EXPECT_EQ(ids.config.inEndpoint, 0x82);
    // Everything after the second colon is the serial, so "A:1" keeps its colon; hex digits may be
    // upper or lower case.
    EXPECT_EQ(applyDeviceOverride("04B4:1004:A:1", file).config.serial, "A:1");

    // Each id must be exactly four hex digits and the two must be joined by a colon.
    for (const char *text : {"", "04b4", "04b4:", "4b4:1004", "04b4:1004x", "zzzz:1004", "04b4-1004"})
        EXPECT_FALSE(applyDeviceOverride(text, file).error.isEmpty()) << text;
}

// Numbers mean one thing wherever they are written: text is hexadecimal, as the variable's ids
// are, and a JSON number is whole. Anything else is refused with the field named.
TEST(UsbConfig, NumbersAreHexadecimalTextOrWholeJsonNumbers)
{
    // Text is always hexadecimal, even without 0x, so "1234" is 0x1234 and "0110" is 0x0110; JSON
    // numbers are decimal, and 4.66e3 is accepted because it is whole.
    const struct {
        const char *json;
        uint16_t vendorId;
    } read[] = {
        {R"({"vendorId": "1234"})", 0x1234},   {R"({"vendorId": "0x1234"})", 0x1234},
        {R"({"vendorId": "0X04b4"})", 0x04B4}, {R"({"vendorId": "0110"})", 0x0110},
        {R"({"vendorId": 4660})", 4660},       {R"({"vendorId": 4.66e3})", 4660},
    };
    for (const auto &r : read) {
        const UsbConfigLoad load = parseUsbConfig(r.json);
        EXPECT_TRUE(load.error.isEmpty()) << r.json << " " << load.error.toStdString();
        EXPECT_EQ(load.config.vendorId, r.vendorId) << r.json;
    }
    // The same rule holds for other fields: interface "a" is 10 and "82" is 0x82.
    const UsbConfigLoad endpoints = parseUsbConfig(R"({"interface": "a", "outEndpoint": "2", "inEndpoint": "82"})");
    EXPECT_TRUE(endpoints.error.isEmpty()) << endpoints.error.toStdString();
    EXPECT_EQ(endpoints.config.interface, 10);
    EXPECT_EQ(endpoints.config.outEndpoint, 0x02);
    EXPECT_EQ(endpoints.config.inEndpoint, 0x82);

    // The same text read from the file and from the variable must give the same ids.
    const UsbConfigLoad file = parseUsbConfig(R"({"vendorId": "04b4", "productId": "1004"})");
    const UsbConfigLoad variable = applyDeviceOverride("04b4:1004", {});
    EXPECT_EQ(file.config.vendorId, variable.config.vendorId);
    EXPECT_EQ(file.config.productId, variable.config.productId);

    EXPECT_EQ(parseUsbConfig(R"({"vendorId": 4097.9})").error,
              "vendorId: 4097.9 is neither hexadecimal text (\"0x1234\" or \"1234\", at most FFFF) nor a whole number "
              "(at most 65535)");
    // Refused: spaces, signs, empty text, a bare 0x, trailing letters, five hex digits, JSON types
    // other than text or number, 1e10, which is too large, and 0.5, which is not whole.
    const char *refused[] = {
        R"({"productId": "12 34"})", R"({"productId": " 1234"})", R"({"productId": "+1234"})",
        R"({"productId": "-1"})",    R"({"productId": "0x"})",    R"({"productId": ""})",
        R"({"productId": "1234x"})", R"({"productId": "0x-12"})", R"({"productId": "10000"})",
        R"({"productId": true})",    R"({"productId": null})",    R"({"productId": [4660]})",
        R"({"productId": 1e10})",    R"({"productId": 0.5})",
    };
    for (const char *json : refused) {
        const QString error = parseUsbConfig(json).error;
        EXPECT_TRUE(error.startsWith("productId: ")) << json << " " << error.toStdString();
    }
    // A fraction is refused for the interface too, with the interface field named.
    EXPECT_TRUE(parseUsbConfig(R"({"interface": 1.5})").error.startsWith("interface: "));
}
