#include "usb-driver/UsbConfig.h"

#include <gtest/gtest.h>

TEST(UsbConfig, FileFieldsOverTheDefaults)
{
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
    const UsbConfigLoad ids = applyDeviceOverride("04b4:1004", file);
    EXPECT_TRUE(ids.error.isEmpty());
    EXPECT_EQ(ids.config.vendorId, 0x04B4);
    EXPECT_EQ(ids.config.productId, 0x1004);
    EXPECT_TRUE(ids.config.serial.isEmpty());
    EXPECT_EQ(ids.config.inEndpoint, 0x82);
    EXPECT_EQ(applyDeviceOverride("04B4:1004:A:1", file).config.serial, "A:1");

    for (const char *text : {"", "04b4", "04b4:", "4b4:1004", "04b4:1004x", "zzzz:1004", "04b4-1004"})
        EXPECT_FALSE(applyDeviceOverride(text, file).error.isEmpty()) << text;
}
