#pragma once

#include "usb-driver/UsbConfig.h"

#include <QString>

// Why OpenDevice has no box to give, in the operator's words, from the libusb error that stopped
// it; libusb's error name follows for a bug report.
QString usbOpenFailure(int libusbError, const UsbConfig &config);
