/*
 * Builds the operator's message for a failed open from the libusb error and the configured ids,
 * each written as four hex digits, such as 1209:0001.
 */
#include "usb-driver/UsbOpenFailure.h"

#include <libusb.h>

QString usbOpenFailure(int libusbError, const UsbConfig &config)
{
    const QString box = QString::asprintf("%04x:%04x", config.vendorId, config.productId);
    QString reason;
    switch (libusbError) {
    case LIBUSB_ERROR_NOT_FOUND:
        // The serial is named only when one is configured, since an empty serial accepts the first
        // box with the ids.
        reason = config.serial.isEmpty()
                     ? QStringLiteral("no box with ids %1").arg(box)
                     : QStringLiteral("no box with ids %1 and serial \"%2\"").arg(box, config.serial);
        break;
    case LIBUSB_ERROR_BUSY:
        reason = QStringLiteral("the box %1 is busy: another program has claimed it").arg(box);
        break;
    case LIBUSB_ERROR_ACCESS:
        reason = QStringLiteral("no permission to open the box %1: install the udev rule 60-quellink.rules with its "
                                "ids, then plug the box in again")
                     .arg(box);
        break;
    case LIBUSB_ERROR_NO_DEVICE: reason = QStringLiteral("the box %1 was unplugged").arg(box); break;
    default: reason = QStringLiteral("the box %1 can't be opened").arg(box); break;
    }
    // libusb's name for the code follows in parentheses, as in "the box 1209:0001 is busy: ...
    // (LIBUSB_ERROR_BUSY)".
    return QStringLiteral("%1 (%2)").arg(reason, QLatin1String(libusb_error_name(libusbError)));
}
