#include "usb-driver/UsbBox.h"

#include "box-simulator/LibraryLocation.h"
#include "link/QuellinkApi.h"
#include "usb-driver/UsbOpenFailure.h"

#include <libusb.h>

#include <QtGlobal>

#include <algorithm>

namespace {
const char kTraceVariable[] = "QUELLINK_USB_TRACE";
const char kClosed[] = "LIBUSB_ERROR_NO_DEVICE";

// libusb waits without end for a time-out of 0; the caller asked for no waiting at all.
unsigned int libusbTimeout(unsigned int timeoutMs)
{
    return std::max(timeoutMs, 1u);
}
} // namespace

int UsbBox::open(int selector)
{
    release();
    trace_.start(qEnvironmentVariable(kTraceVariable));
    if (selector != kSelector) {
        trace_.open(selector, 0, libusb_error_name(LIBUSB_ERROR_INVALID_PARAM));
        trace_.stop();
        return 0;
    }
    const UsbConfigLoad load = loadUsbConfig(libraryFolder());
    if (!load.error.isEmpty()) {
        qWarning("Quellink USB: %s", qPrintable(load.error));
        trace_.open(selector, 0, libusb_error_name(LIBUSB_ERROR_INVALID_PARAM));
        trace_.stop();
        return 0;
    }
    config_ = load.config;
    int error = libusb_init(&context_);
    libusb_device_handle *handle = nullptr;
    if (error == 0)
        error = find(handle);
    if (error == 0) {
        // Not every platform can detach a kernel driver; claiming tells whether one holds it.
        libusb_set_auto_detach_kernel_driver(handle, 1);
        error = libusb_claim_interface(handle, config_.interface);
        if (error != 0)
            libusb_close(handle);
    }
    if (error != 0) {
        release();
        qWarning("Quellink USB: %s", qPrintable(usbOpenFailure(error, config_)));
        trace_.open(selector, 0, libusb_error_name(error));
        trace_.stop();
        return 0;
    }
    handle_ = handle;
    trace_.open(selector, 1);
    return 1;
}

int UsbBox::find(libusb_device_handle *&found)
{
    libusb_device **devices = nullptr;
    const ssize_t count = libusb_get_device_list(context_, &devices);
    if (count < 0)
        return int(count);
    int error = LIBUSB_ERROR_NOT_FOUND;
    for (ssize_t i = 0; i < count && !found; ++i) {
        if (matches(devices[i]))
            error = openMatching(devices[i], found);
    }
    libusb_free_device_list(devices, 1);
    return found ? 0 : error;
}

bool UsbBox::matches(libusb_device *device)
{
    libusb_device_descriptor descriptor{};
    return libusb_get_device_descriptor(device, &descriptor) == 0 && descriptor.idVendor == config_.vendorId
           && descriptor.idProduct == config_.productId;
}

int UsbBox::openMatching(libusb_device *device, libusb_device_handle *&found)
{
    libusb_device_handle *handle = nullptr;
    if (const int error = libusb_open(device, &handle); error != 0)
        return error;
    if (config_.serial.isEmpty()) {
        found = handle;
        return 0;
    }
    libusb_device_descriptor descriptor{};
    unsigned char serial[256] = {};
    const int length =
        libusb_get_device_descriptor(device, &descriptor) == 0 && descriptor.iSerialNumber
            ? libusb_get_string_descriptor_ascii(handle, descriptor.iSerialNumber, serial, sizeof serial - 1)
            : 0;
    if (length > 0 && QLatin1String(reinterpret_cast<const char *>(serial), length) == config_.serial) {
        found = handle;
        return 0;
    }
    libusb_close(handle);
    return length < 0 ? length : LIBUSB_ERROR_NOT_FOUND;
}

int UsbBox::transfer(unsigned char endpoint, unsigned char *data, int length, int &moved, unsigned int timeoutMs)
{
    moved = 0;
    const auto call = config_.transfer == UsbConfig::Transfer::Bulk ? libusb_bulk_transfer : libusb_interrupt_transfer;
    const int error = call(handle_, endpoint, data, length, &moved, libusbTimeout(timeoutMs));
    if (error == LIBUSB_ERROR_PIPE)
        libusb_clear_halt(handle_, endpoint);
    return error;
}

int UsbBox::write(const unsigned char *buffer, int count, unsigned int *transferred, unsigned int timeoutMs)
{
    if (transferred)
        *transferred = 0;
    if (!handle_) {
        traceWhileClosed();
        trace_.none("TX", kClosed);
        trace_.stop();
        return 0;
    }
    if (!buffer || count < 2 || count > quellink::kPacketSize) {
        trace_.none("TX", libusb_error_name(LIBUSB_ERROR_INVALID_PARAM));
        return 0;
    }
    // libusb takes a writable buffer for both directions but only reads an OUT transfer's.
    unsigned char request[quellink::kPacketSize];
    std::copy(buffer, buffer + count, request);
    int moved = 0;
    const int error = transfer(config_.outEndpoint, request, count, moved, timeoutMs);
    if (transferred)
        *transferred = unsigned(moved);
    const bool whole = error == 0 && moved == count;
    const char *reason = whole ? nullptr : libusb_error_name(error != 0 ? error : LIBUSB_ERROR_IO);
    if (moved > 0)
        trace_.bytes("TX", request, moved, reason);
    else
        trace_.none("TX", reason);
    return whole ? 1 : 0;
}

int UsbBox::read(unsigned char *buffer, int capacity, unsigned int *transferred, unsigned int timeoutMs)
{
    if (transferred)
        *transferred = 0;
    if (!handle_) {
        traceWhileClosed();
        trace_.none("RX", kClosed);
        trace_.stop();
        return 0;
    }
    if (!buffer || capacity <= 0) {
        trace_.none("RX", libusb_error_name(LIBUSB_ERROR_INVALID_PARAM));
        return 0;
    }
    // One packet is one reply: a longer transfer would wait on into the next packet.
    int moved = 0;
    const int error = transfer(config_.inEndpoint, buffer, std::min(capacity, quellink::kPacketSize), moved, timeoutMs);
    if (transferred)
        *transferred = unsigned(moved);
    const char *reason = error == 0 ? nullptr : libusb_error_name(error);
    if (moved > 0)
        trace_.bytes("RX", buffer, moved, reason);
    else
        trace_.none("RX", reason);
    return error == 0 && moved > 0 ? 1 : 0;
}

void UsbBox::close()
{
    if (!handle_)
        traceWhileClosed();
    release();
    trace_.close();
    trace_.stop();
}

void UsbBox::release()
{
    if (handle_) {
        // An unplugged box refuses the release; the handle goes all the same.
        libusb_release_interface(handle_, config_.interface);
        libusb_close(handle_);
        handle_ = nullptr;
    }
    if (context_) {
        libusb_exit(context_);
        context_ = nullptr;
    }
}

void UsbBox::traceWhileClosed()
{
    trace_.start(qEnvironmentVariable(kTraceVariable));
}
