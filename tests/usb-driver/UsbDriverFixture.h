#pragma once

#include "tests/equipment/SimulatedBoxEnvironment.h"
#include "link/Exchange.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/equipment/EmulatedUsbBox.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

// The USB driver library built with the tests, bound through the program's binding, over a box
// on an emulated USB bus whose answers come from a simulated box of the test's own. The USB
// driver's trace and the simulated box's trace are both kept in the box's folder.
class UsbDriverFixture : public ::testing::Test {
protected:
    explicit UsbDriverFixture(const QByteArray &scenario = R"({"latencyUs": 0})") : sim(scenario) {}

    void SetUp() override
    {
        ASSERT_TRUE(EmulatedUsbBox::busEmulated()) << "the test runs under umockdev-wrapper";
        qputenv("QUELLINK_USB_TRACE", QFile::encodeName(sim.filePath("usb-trace.txt")));
        qunsetenv("QUELLINK_USB_DEVICE");
        usb = std::make_unique<EmulatedUsbBox>();
        ASSERT_TRUE(usb->isValid());
        ASSERT_TRUE(driver.bind({}, usbDriverPath()));
        ASSERT_TRUE(log.open(sim.filePath("Varnel Log.txt")));
    }
    void TearDown() override
    {
        driver.close();
        usb.reset();
        qunsetenv("QUELLINK_USB_TRACE");
        qunsetenv("QUELLINK_USB_DEVICE");
    }

    static QString usbDriverPath()
    {
        return SimulatedBoxEnvironment::driverPath(qEnvironmentVariable("VARNEL_DIST_DIR") + "/usb");
    }
    QStringList usbTrace() const { return lines(sim.filePath("usb-trace.txt")); }
    // The packets of a trace without the reasons the USB driver gives for failed calls, as the
    // simulated box traces them.
    static QStringList packets(const QStringList &trace)
    {
        QStringList out = trace.filter(QRegularExpression("^(TX|RX) "));
        out.replaceInStrings(QRegularExpression(" LIBUSB_\\w+$"), QString());
        return out;
    }
    static QStringList lines(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // One request and its reply through the binding; the reply's bytes, empty when none came.
    QByteArray exchangeOnce(std::initializer_list<uint8_t> request)
    {
        const std::vector<uint8_t> bytes(request);
        if (exchange.sendRequest(bytes.data(), int(bytes.size())) != int(bytes.size()))
            return {};
        uint8_t reply[64];
        const int received = exchange.readReply(reply);
        return QByteArray(reinterpret_cast<const char *>(reply), received);
    }

    SimulatedBoxEnvironment sim;
    std::unique_ptr<EmulatedUsbBox> usb;
    LinkDriver driver;
    MessageLog log;
    ScriptedPrompter prompter;
    Exchange exchange{driver, log};
};
