#include "usb-driver/UsbBox.h"

#include "box-simulator/LibraryLocation.h"
#include "link/QuellinkApi.h"
#include "usb-driver/UsbOpenFailure.h"

#include <libusb.h>

#include <QtGlobal>

#include <algorithm>
#include <utility>

namespace {
const char kTraceVariable[] = "QUELLINK_USB_TRACE";
const char kClosed[] = "LIBUSB_ERROR_NO_DEVICE";
// A listed serial holds this many bytes at most.
constexpr qsizetype kListedSerial = sizeof QuellinkBox::serial - 1;
// USB hubs nest seven tiers deep at most.
constexpr int kMostTiers = 7;

bool hasIds(libusb_device *device, const UsbConfig &config)
{
    libusb_device_descriptor descriptor{};
    return libusb_get_device_descriptor(device, &descriptor) == 0 && descriptor.idVendor == config.vendorId
           && descriptor.idProduct == config.productId;
}

// The serial number string, empty when the box has none; a libusb error code when it couldn't be
// read.
int readSerial(libusb_device *device, libusb_device_handle *handle, QByteArray &serial)
{
    serial.clear();
    libusb_device_descriptor descriptor{};
    if (libusb_get_device_descriptor(device, &descriptor) != 0 || !descriptor.iSerialNumber)
        return 0;
    unsigned char text[256] = {};
    const int length = libusb_get_string_descriptor_ascii(handle, descriptor.iSerialNumber, text, sizeof text - 1);
    if (length < 0)
        return length;
    serial = QByteArray(reinterpret_cast<const char *>(text), length);
    return 0;
}

// What a listing names opens the box: a serial too long for the list is named by its first bytes.
bool serialNames(const QByteArray &serial, const QString &asked)
{
    const QString text = QString::fromLatin1(serial);
    return text == asked || (text.size() > kListedSerial && text.left(kListedSerial) == asked);
}

// Where the box sits: its bus, then the port on each hub from the root down.
std::vector<int> placeOf(libusb_device *device)
{
    uint8_t ports[kMostTiers];
    const int depth = libusb_get_port_numbers(device, ports, kMostTiers);
    std::vector<int> place{libusb_get_bus_number(device)};
    place.insert(place.end(), ports, ports + std::max(depth, 0));
    return place;
}

// "USB <bus>-<port>.<port>...", as the kernel names the place; empty when the ports are unknown.
QString locationOf(const std::vector<int> &place)
{
    if (place.size() < 2)
        return {};
    QString location = QStringLiteral("USB %1-%2").arg(place[0]).arg(place[1]);
    for (size_t i = 2; i < place.size(); ++i)
        location += QLatin1Char('.') + QString::number(place[i]);
    return location;
}

// libusb waits without end for a time-out of 0; the caller asked for no waiting at all.
unsigned int libusbTimeout(unsigned int timeoutMs)
{
    return std::max(timeoutMs, 1u);
}
} // namespace

int UsbBox::open(int selector, const QString &serial)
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
    if (!serial.isEmpty())
        config_.serial = serial;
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
        if (hasIds(devices[i], config_))
            error = openMatching(devices[i], found);
    }
    libusb_free_device_list(devices, 1);
    return found ? 0 : error;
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
    QByteArray serial;
    const int error = readSerial(device, handle, serial);
    if (error == 0 && serialNames(serial, config_.serial)) {
        found = handle;
        return 0;
    }
    libusb_close(handle);
    return error != 0 ? error : LIBUSB_ERROR_NOT_FOUND;
}

std::optional<std::vector<ListedBox>> UsbBox::list() const
{
    const UsbConfigLoad load = loadUsbConfig(libraryFolder());
    if (!load.error.isEmpty()) {
        qWarning("Quellink USB: %s", qPrintable(load.error));
        return std::nullopt;
    }
    // A context of its own, so listing leaves an open box as it is.
    libusb_context *context = nullptr;
    if (libusb_init(&context) != 0)
        return std::nullopt;
    libusb_device **devices = nullptr;
    const ssize_t count = libusb_get_device_list(context, &devices);
    std::optional<std::vector<ListedBox>> boxes;
    if (count >= 0) {
        std::vector<std::pair<std::vector<int>, ListedBox>> found;
        for (ssize_t i = 0; i < count; ++i) {
            if (!hasIds(devices[i], load.config))
                continue;
            // A box that can't be opened or asked keeps an empty serial; its place still tells it.
            QByteArray serial;
            libusb_device_handle *handle = nullptr;
            if (libusb_open(devices[i], &handle) == 0) {
                readSerial(devices[i], handle, serial);
                libusb_close(handle);
            }
            std::vector<int> place = placeOf(devices[i]);
            found.push_back({place, {QString::fromLatin1(serial), locationOf(place)}});
        }
        libusb_free_device_list(devices, 1);
        // In the order of their places, whatever order the bus was found in.
        std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        boxes.emplace();
        for (auto &entry : found)
            boxes->push_back(std::move(entry.second));
    }
    libusb_exit(context);
    return boxes;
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
