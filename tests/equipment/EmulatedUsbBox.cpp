/*
 * Emulates a USB programmer box for libusb by answering usbdevfs ioctls on a umockdev test bed
 * node and passing bulk transfers to a SimulatedBoxes instance. The constructor attaches an ioctl
 * handler to the device node and then adds a sysfs record built from the box's descriptors. Every
 * ioctl arrives through onIoctl under lock_ and is dispatched by handle. Submitted transfers are
 * queued in done_ for the host to reap, or kept in pending_ until the host discards them. The test
 * hooks (halt, hold, unplug, refusal) only change flags under the same lock, so they take effect
 * at the next ioctl.
 */
#include "tests/equipment/EmulatedUsbBox.h"

#include <umockdev.h>

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <linux/ioctl.h>
#include <linux/usbdevice_fs.h>

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <cstddef>

namespace {
constexpr unsigned char kEndpointIn = 0x80;
// More than any transfer to this box carries: a 64-byte packet, or a setup and a string.
constexpr int kLargestTransfer = 4096;

// Hex text of the two bytes, low byte first: 0x1209 gives "0912".
QByteArray littleEndian(uint16_t value)
{
    return QByteArray::number(value & 0xFF, 16).rightJustified(2, '0')
           + QByteArray::number(value >> 8, 16).rightJustified(2, '0');
}

constexpr uint8_t kSerialIndex = 3;

// A full-speed vendor device: one configuration, interface 0 with a bulk OUT endpoint 0x01 and
// a bulk IN endpoint 0x81 of 64 bytes; string 3 is the serial number when there is one.
QByteArray descriptors(uint16_t vendorId, uint16_t productId, bool serial)
{
    return "12010002ff000040" + littleEndian(vendorId) + littleEndian(productId) + "01000000" + (serial ? "03" : "00")
           + "01" + "0902200001010080320904000002ff000000" + "07050102400000" + "07058102400000";
}

void complete(UMockdevIoctlClient *client, int error = 0)
{
    // umockdev reports the result as the ioctl's return value with errno set: 0 on success, or -1
    // with `error`.
    umockdev_ioctl_client_complete(client, error ? -1 : 0, error);
}

usbdevfs_urb *urbOf(UMockdevIoctlData *data)
{
    // The resolved data holds the submitting process's usbdevfs_urb, so fields read and written
    // here are that process's.
    return reinterpret_cast<usbdevfs_urb *>(data->data);
}
} // namespace

namespace {
// The process's one test bed, shared by the boxes alive at once: umockdev points the process at
// a test bed through its environment, so a second would hide the first.
UMockdevTestbed *sharedTestbed = nullptr;
int testbedUsers = 0;

// Reference counted: the first box creates the test bed and later boxes share it. dropTestbed
// releases it when the last one goes.
UMockdevTestbed *takeTestbed()
{
    if (testbedUsers++ == 0)
        sharedTestbed = umockdev_testbed_new();
    return sharedTestbed;
}

void dropTestbed()
{
    if (--testbedUsers == 0) {
        g_object_unref(sharedTestbed);
        sharedTestbed = nullptr;
    }
}
} // namespace

bool EmulatedUsbBox::busEmulated()
{
    return qgetenv("LD_PRELOAD").contains("libumockdev-preload");
}

EmulatedUsbBox::EmulatedUsbBox(uint16_t vendorId, uint16_t productId, const QString &serial, int port)
    : vendorId_(vendorId), productId_(productId), serial_(serial), port_(port),
      // The device number follows the port, so each box has a node of its own.
      deviceNode_(QByteArray("/dev/bus/usb/001/") + QByteArray::number(port + 1).rightJustified(3, '0')),
      sysPath_("/sys/devices/usb1/1-" + QByteArray::number(port))
{
    // Without the preload, or with a port out of range, the box stays invalid with no test bed,
    // and the destructor then has nothing to detach.
    if (!busEmulated() || port < 1 || port > 127)
        return;
    testbed_ = takeTestbed();
    handler_ = umockdev_ioctl_base_new();
    g_signal_connect(handler_, "handle-ioctl", G_CALLBACK(&EmulatedUsbBox::onIoctl), this);
    // The handler first, so that the device answers from the moment it appears.
    valid_ = umockdev_testbed_attach_ioctl(testbed_, deviceNode_.constData(), handler_, nullptr);
    addDevice();
}

EmulatedUsbBox::~EmulatedUsbBox()
{
    if (testbed_) {
        // Detaching first means no ioctl reaches a box that is being torn down. The transfers
        // still queued each hold a reference, which is dropped here.
        umockdev_testbed_detach_ioctl(testbed_, deviceNode_.constData(), nullptr);
        if (onBus_)
            umockdev_testbed_remove_device(testbed_, sysPath_.constData());
    }
    for (UMockdevIoctlData *data : done_)
        umockdev_ioctl_data_unref(data);
    for (UMockdevIoctlData *data : pending_)
        umockdev_ioctl_data_unref(data);
    if (handler_)
        g_object_unref(handler_);
    if (testbed_)
        dropTestbed();
}

void EmulatedUsbBox::addDevice()
{
    const QString number = QString::number(port_ + 1);
    // Built as a umockdev device record: the sysfs path without "/sys", the node without "/dev/",
    // properties, attributes, and the descriptors as hex.
    const QString record =
        QStringLiteral("P: %1\n"
                       "N: %2\n"
                       "E: SUBSYSTEM=usb\n"
                       "E: DRIVER=usb\n"
                       "E: BUSNUM=001\n"
                       "E: DEVNUM=%3\n"
                       "E: DEVNAME=/dev/%2\n"
                       "E: DEVTYPE=usb_device\n"
                       "A: bConfigurationValue=1\\n\n"
                       "A: busnum=1\\n\n"
                       "A: devnum=%4\\n\n"
                       "A: speed=12\\n\n"
                       "H: descriptors=%5\n")
            .arg(QLatin1String(sysPath_.mid(4)), QLatin1String(deviceNode_.mid(5)), number.rightJustified(3, '0'),
                 number, QLatin1String(descriptors(vendorId_, productId_, !serial_.isEmpty())));
    // A failed attach earlier, or a failed add now, leaves the box invalid and off the bus. This
    // holds for plugIn too.
    onBus_ = valid_ && umockdev_testbed_add_from_string(testbed_, record.toLatin1().constData(), nullptr);
    valid_ = onBus_;
}

void EmulatedUsbBox::haltOut()
{
    std::lock_guard lock(lock_);
    outHalted_ = true;
}

int EmulatedUsbBox::clearedHalts() const
{
    std::lock_guard lock(lock_);
    return clearedHalts_;
}

void EmulatedUsbBox::holdOut(bool on)
{
    std::lock_guard lock(lock_);
    outHeld_ = on;
}

void EmulatedUsbBox::unplugAfter(int requests)
{
    std::lock_guard lock(lock_);
    requestsUntilUnplug_ = requests;
    if (requests == 0)
        unplug();
}

void EmulatedUsbBox::unplug()
{
    // Callers hold lock_. Setting the countdown to -1 makes sure a later OUT transfer does not
    // unplug the box again.
    unplugged_ = true;
    requestsUntilUnplug_ = -1;
    onBus_ = false;
    umockdev_testbed_remove_device(testbed_, sysPath_.constData());
}

void EmulatedUsbBox::plugIn()
{
    std::lock_guard lock(lock_);
    unplugged_ = false;
    addDevice();
}

void EmulatedUsbBox::claimElsewhere(bool on)
{
    std::lock_guard lock(lock_);
    claimedElsewhere_ = on;
}

void EmulatedUsbBox::unplugListed()
{
    std::lock_guard lock(lock_);
    // The sysfs record stays, so libusb still lists the box, but every ioctl from here on fails
    // with ENODEV except reaping finished transfers.
    unplugged_ = true;
}

void EmulatedUsbBox::refuseAccess()
{
    gchar *root = umockdev_testbed_get_root_dir(testbed_);
    // Permissions are taken off the node inside the test bed's root folder, not off any real /dev
    // path.
    chmod((QByteArray(root) + deviceNode_).constData(), 0);
    g_free(root);
}

int EmulatedUsbBox::onIoctl(UMockdevIoctlBase *, UMockdevIoctlClient *client, void *self)
{
    // A static trampoline for the GObject signal. `self` is the box given at g_signal_connect, and
    // the return tells umockdev whether the box handled the request.
    EmulatedUsbBox *box = static_cast<EmulatedUsbBox *>(self);
    std::lock_guard lock(box->lock_);
    return box->handle(client);
}

bool EmulatedUsbBox::handle(UMockdevIoctlClient *client)
{
    const unsigned long request = umockdev_ioctl_client_get_request(client);
    if (unplugged_) {
        // What is still in flight comes back with the error; everything else finds no device.
        if ((request == USBDEVFS_REAPURB || request == USBDEVFS_REAPURBNDELAY) && !done_.empty())
            reap(client);
        else
            complete(client, ENODEV);
        return true;
    }
    switch (request) {
    case USBDEVFS_GET_CAPABILITIES: {
        UMockdevIoctlData *capabilities =
            umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(uint32_t), nullptr);
        *reinterpret_cast<uint32_t *>(capabilities->data) =
            USBDEVFS_CAP_BULK_CONTINUATION | USBDEVFS_CAP_NO_PACKET_SIZE_LIM | USBDEVFS_CAP_REAP_AFTER_DISCONNECT;
        umockdev_ioctl_data_unref(capabilities);
        complete(client);
        return true;
    }
    case USBDEVFS_CLAIMINTERFACE:
    case USBDEVFS_DISCONNECT_CLAIM:
        if (claimedElsewhere_) {
            complete(client, EBUSY);
            return true;
        }
        // Claiming the interface is where a session with the box begins.
        box_.open(SimulatedBox::kSelector, box_.has(serial_) ? serial_ : QString());
        complete(client);
        return true;
    case USBDEVFS_RELEASEINTERFACE:
        box_.close();
        complete(client);
        return true;
    // ENODATA means no kernel driver is bound, so the host never has to detach one.
    case USBDEVFS_GETDRIVER: complete(client, ENODATA); return true;
    case USBDEVFS_IOCTL:
    case USBDEVFS_RESET:
    case USBDEVFS_RESETEP: complete(client); return true;
    case USBDEVFS_CLEAR_HALT:
        // Counted for clearedHalts(). Clearing any endpoint lifts the OUT stall.
        ++clearedHalts_;
        outHalted_ = false;
        complete(client);
        return true;
    case USBDEVFS_SUBMITURB: submit(client); return true;
    case USBDEVFS_REAPURB:
    case USBDEVFS_REAPURBNDELAY: reap(client); return true;
    case USBDEVFS_DISCARDURB: discard(client); return true;
    default: return false;
    }
}

void EmulatedUsbBox::submit(UMockdevIoctlClient *client)
{
    UMockdevIoctlData *data =
        umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(usbdevfs_urb), nullptr);
    usbdevfs_urb *urb = urbOf(data);
    // Lengths are clamped to 0..4096, so a negative or oversized buffer_length never makes the
    // resolve below read past what is handled.
    const int length = std::clamp(urb->buffer_length, 0, kLargestTransfer);
    umockdev_ioctl_data_unref(
        umockdev_ioctl_data_resolve(data, offsetof(usbdevfs_urb, buffer), size_t(length), nullptr));
    auto *bytes = static_cast<unsigned char *>(urb->buffer);
    urb->actual_length = 0;
    urb->status = 0;
    unsigned int moved = 0;
    if (urb->type == USBDEVFS_URB_TYPE_CONTROL) {
        const int answered = control(bytes, length);
        if (answered < 0)
            urb->status = -EPIPE;
        else
            urb->actual_length = answered;
    } else if (!(urb->endpoint & kEndpointIn)) {
        if (outHeld_) {
            // The submit call itself succeeds, but the transfer is not reapable. It stays in
            // pending_ until the host discards it.
            pending_.push_back(data);
            return complete(client);
        }
        if (outHalted_)
            urb->status = -EPIPE;
        else if (box_.write(bytes, length, &moved))
            urb->actual_length = int(moved);
        else
            urb->status = -EPROTO;
        // Only OUT transfers that reach the box count down. The last one is queued in done_ before
        // the unplug, so the host can still reap it afterwards.
        if (requestsUntilUnplug_ > 0 && --requestsUntilUnplug_ == 0) {
            done_.push_back(data);
            complete(client);
            return unplug();
        }
    } else if (box_.read(bytes, length, &moved, 0)) {
        urb->actual_length = int(moved);
    } else {
        // No reply yet: the box says nothing until the host gives the transfer up.
        pending_.push_back(data);
        return complete(client);
    }
    done_.push_back(data);
    complete(client);
}

int EmulatedUsbBox::control(unsigned char *bytes, int length) const
{
    constexpr int kSetup = 8;
    // Anything other than a string descriptor request, or a setup shorter than 8 bytes, returns
    // -1, which submit reports as a stall (-EPIPE).
    if (length < kSetup || bytes[0] != 0x80 || bytes[1] != 0x06 || bytes[3] != 0x03)
        return -1;
    QByteArray string;
    if (bytes[2] == 0)
        string = QByteArray::fromHex("04030904"); // English (United States) only
    else if (bytes[2] == kSerialIndex && !serial_.isEmpty())
        string = char(2 + 2 * serial_.size()) + QByteArray("\x03", 1)
                 + QByteArray(reinterpret_cast<const char *>(serial_.utf16()), 2 * serial_.size());
    else
        return -1;
    // The requested length is the little-endian last two setup bytes. The answer is cut to that,
    // to the string and to the buffer after the setup.
    const int asked = bytes[6] | bytes[7] << 8;
    const int answered = std::min({int(string.size()), asked, length - kSetup});
    std::copy_n(string.constData(), answered, bytes + kSetup);
    return answered;
}

void EmulatedUsbBox::reap(UMockdevIoctlClient *client)
{
    // Both reap requests return EAGAIN when nothing has finished, so even the blocking reap never
    // waits here.
    if (done_.empty())
        return complete(client, EAGAIN);
    UMockdevIoctlData *data = done_.front();
    done_.pop_front();
    UMockdevIoctlData *pointer =
        umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(void *), nullptr);
    // The host receives the urb's own address in its memory. Unreffing `data` afterwards drops the
    // reference the queue held.
    umockdev_ioctl_data_set_ptr(pointer, 0, data);
    umockdev_ioctl_data_unref(pointer);
    umockdev_ioctl_data_unref(data);
    complete(client);
}

void EmulatedUsbBox::discard(UMockdevIoctlClient *client)
{
    // The argument is the urb's address in the client, which is matched against the client address
    // of each pending transfer.
    const unsigned long address = *reinterpret_cast<unsigned long *>(umockdev_ioctl_client_get_arg(client)->data);
    const auto it = std::find_if(pending_.begin(), pending_.end(),
                                 [address](UMockdevIoctlData *data) { return data->client_addr == address; });
    // A transfer that already finished, or one never submitted, cannot be discarded and gets
    // EINVAL.
    if (it == pending_.end())
        return complete(client, EINVAL);
    urbOf(*it)->status = -ENOENT;
    done_.push_back(*it);
    pending_.erase(it);
    complete(client);
}
