/*
 * Checks that usbOpenFailure turns a libusb error and the configured ids into words chosen by the
 * error, with the ids as four-digit lower-case hex, the serial in quotes when one is set, and
 * libusb's name in brackets.
 */
#include "usb-driver/UsbOpenFailure.h"

#include <libusb.h>

#include <gtest/gtest.h>

TEST(UsbOpenFailure, SaysWhyInWordsWithLibusbsName)
{
    UsbConfig config;
    config.vendorId = 0x04B4;
    config.productId = 0x1004;
    UsbConfig withSerial = config;
    withSerial.serial = "Q-17";
    const struct {
        int error;
        const UsbConfig &config;
        const char *text;
    } cases[] = {
        {LIBUSB_ERROR_NOT_FOUND, config, "no box with ids 04b4:1004 (LIBUSB_ERROR_NOT_FOUND)"},
        {LIBUSB_ERROR_NOT_FOUND, withSerial, "no box with ids 04b4:1004 and serial \"Q-17\" (LIBUSB_ERROR_NOT_FOUND)"},
        {LIBUSB_ERROR_BUSY, config, "the box 04b4:1004 is busy: another program has claimed it (LIBUSB_ERROR_BUSY)"},
        {LIBUSB_ERROR_ACCESS, config,
         "no permission to open the box 04b4:1004: install the udev rule 60-quellink.rules with its ids, then plug the "
         "box in again (LIBUSB_ERROR_ACCESS)"},
        {LIBUSB_ERROR_NO_DEVICE, config, "the box 04b4:1004 was unplugged (LIBUSB_ERROR_NO_DEVICE)"},
        {LIBUSB_ERROR_IO, config, "the box 04b4:1004 can't be opened (LIBUSB_ERROR_IO)"},
    };
    // LIBUSB_ERROR_IO has no words of its own and gets the general "can't be opened".
    for (const auto &c : cases)
        EXPECT_EQ(usbOpenFailure(c.error, c.config), c.text);
}
