#pragma once

#include "box-simulator/ListedBox.h"
#include "box-simulator/Trace.h"
#include "usb-driver/UsbConfig.h"

#include <QString>

#include <optional>
#include <vector>

struct libusb_context;
struct libusb_device;
struct libusb_device_handle;

// The programmer box on the USB bus behind the four driver calls. Not thread-safe by itself:
// the entry points serialise the calls.
class UsbBox {
public:
    static constexpr int kSelector = 21;

    ~UsbBox() { release(); }

    // The box with the configured ids and this serial; empty: the configured serial, if any.
    int open(int selector, const QString &serial = QString());
    int write(const unsigned char *buffer, int count, unsigned int *transferred, unsigned int timeoutMs);
    int read(unsigned char *buffer, int capacity, unsigned int *transferred, unsigned int timeoutMs);
    void close();
    // Every box on the bus with the configured ids, whatever serial is configured; none when the
    // bus or the configuration can't be read.
    std::optional<std::vector<ListedBox>> list() const;

private:
    // A libusb error code, or 0 with the handle of the configured box.
    int find(libusb_device_handle *&found);
    int openMatching(libusb_device *device, libusb_device_handle *&found);
    // One transfer on `endpoint`; a stalled endpoint is cleared once and the call still fails.
    int transfer(unsigned char endpoint, unsigned char *data, int length, int &moved, unsigned int timeoutMs);
    void release();
    // Calls while the box is closed still reach the trace the environment names.
    void traceWhileClosed();

    UsbConfig config_;
    libusb_context *context_ = nullptr;
    libusb_device_handle *handle_ = nullptr;
    Trace trace_;
};
