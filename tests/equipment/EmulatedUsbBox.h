#pragma once

#include "box-simulator/SimulatedBoxes.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

typedef struct _UMockdevTestbed UMockdevTestbed;
typedef struct _UMockdevIoctlBase UMockdevIoctlBase;
typedef struct _UMockdevIoctlClient UMockdevIoctlClient;
typedef struct _UMockdevIoctlData UMockdevIoctlData;

// A programmer box on a USB bus that umockdev emulates at the usbdevfs level: libusb finds it in
// the test bed's sysfs and talks to it through the real ioctls, and the simulated box answers
// every request that arrives on its OUT endpoint. The process must run under umockdev-wrapper.
// Boxes alive at once sit on one bus, each at its own port.
class EmulatedUsbBox {
public:
    // `serial`, when given, is the box's serial number string; without it the box has none. The
    // simulated box whose serial the scenario's "boxes" name answers, else the first of them.
    // `port` (1 to 127) is where the box sits on bus 1: "1-<port>".
    EmulatedUsbBox(uint16_t vendorId = 0x1209, uint16_t productId = 0x0001, const QString &serial = {}, int port = 1);
    ~EmulatedUsbBox();
    EmulatedUsbBox(const EmulatedUsbBox &) = delete;
    EmulatedUsbBox &operator=(const EmulatedUsbBox &) = delete;

    // Whether libumockdev's preload sends this process's device calls to a test bed.
    static bool busEmulated();
    bool isValid() const { return valid_; }

    // The OUT endpoint stalls every transfer until the host clears it.
    void haltOut();
    int clearedHalts() const;
    // The OUT endpoint takes nothing: each transfer waits until the host gives it up.
    void holdOut(bool on);
    // The box goes from the bus after this many more requests went out (0: now).
    void unplugAfter(int requests);
    // Back on the bus, as the same box.
    void plugIn();
    // Another program has claimed the interface: claiming it is refused as busy.
    void claimElsewhere(bool on);
    // Still listed but gone from the bus, as a box pulled out while it is being opened.
    void unplugListed();
    // The device node can't be opened by a user without the udev rule's access (root still can).
    void refuseAccess();

private:
    static int onIoctl(UMockdevIoctlBase *handler, UMockdevIoctlClient *client, void *self);
    bool handle(UMockdevIoctlClient *client);
    void submit(UMockdevIoctlClient *client);
    // A string descriptor request on the control endpoint, answered into `bytes` after the setup.
    int control(unsigned char *bytes, int length) const;
    void reap(UMockdevIoctlClient *client);
    void discard(UMockdevIoctlClient *client);
    void addDevice();
    void unplug();

    UMockdevTestbed *testbed_ = nullptr;
    UMockdevIoctlBase *handler_ = nullptr;
    uint16_t vendorId_;
    uint16_t productId_;
    QString serial_;
    int port_;
    QByteArray deviceNode_;
    QByteArray sysPath_;
    bool valid_ = false;
    // In the test bed's sysfs, where libusb lists it.
    bool onBus_ = false;

    mutable std::mutex lock_;
    SimulatedBoxes box_;
    // Transfers done and waiting for the host to reap them, oldest first.
    std::deque<UMockdevIoctlData *> done_;
    // Transfers the box has not answered yet: an IN with no reply, an OUT it holds.
    std::vector<UMockdevIoctlData *> pending_;
    bool outHalted_ = false;
    bool outHeld_ = false;
    bool unplugged_ = false;
    bool claimedElsewhere_ = false;
    int requestsUntilUnplug_ = -1;
    int clearedHalts_ = 0;
};
