#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Which box OpenDevice looks for on the bus and how the box is spoken to.
struct UsbConfig {
    enum class Transfer { Bulk, Interrupt };

    uint16_t vendorId = 0x1209;
    uint16_t productId = 0x0001;
    // Empty: the first box with the ids.
    QString serial;
    uint8_t interface = 0;
    uint8_t outEndpoint = 0x01;
    uint8_t inEndpoint = 0x81;
    Transfer transfer = Transfer::Bulk;
};

struct UsbConfigLoad {
    UsbConfig config;
    // Empty when the configuration is usable.
    QString error;
};

// Reads the fields of quellink-usb.json over the defaults. Numbers are hexadecimal text ("0x04B4"
// or "04B4") or whole JSON numbers. A field given with a wrong value is an error naming the field,
// never quietly replaced by its default, so no other device is opened by mistake.
UsbConfigLoad parseUsbConfig(const QByteArray &json, UsbConfig config = {});
// QUELLINK_USB_DEVICE: "vvvv:pppp" or "vvvv:pppp:serial", ids in hexadecimal.
UsbConfigLoad applyDeviceOverride(const QString &text, UsbConfig config);
// quellink-usb.json in `folder` when there is one, then QUELLINK_USB_DEVICE when it is set.
UsbConfigLoad loadUsbConfig(const QString &folder);
