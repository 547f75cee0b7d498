/*
 * Asks the box for its device number and firmware version in one request/reply exchange, logged as
 * a BoxStep. On top of that it builds the open-and-ask sequence and the check that a box still
 * runs the firmware it was confirmed with. A caller's BoxIdentity is written only after a full
 * reply. Each failure is shown through the Prompter and written to the MessageLog.
 */
#include "link/BoxIdentity.h"

#include "link/BoxStep.h"

namespace {
constexpr uint8_t kGetDeviceNameAndVersion = 0xF0;
// Device number and version fill bytes 2 to 5; a reply that stops earlier identifies nothing.
constexpr int kIdentityReply = 6;

// With number 0x12AB, no name and version 0x0103, the text is "device 0x12AB version 1.03". With a
// name, the number follows it in brackets.
QString deviceText(const BoxIdentity &box, const QString &name)
{
    const QString number = QString::asprintf("0x%04X", box.deviceNumber);
    return (name.isEmpty() ? QStringLiteral("device ") + number : QStringLiteral("%1 (%2)").arg(name, number))
           + QStringLiteral(" version ") + versionText(box.firmwareVersion);
}
} // namespace

QString versionText(uint16_t version)
{
    // The high byte is printed in lower-case hex with no padding and the low byte as two hex
    // digits, so 0x1A05 reads "1a.05".
    return QString::asprintf("%x.%02x", version >> 8, version & 0xFF);
}

bool askBoxIdentity(const Exchange &exchange, Prompter &prompter, const QString &caption, BoxIdentity &box)
{
    MessageLog &log = exchange.log();
    BoxStep step(log, prompter, caption, "Get Device Name & Version");
    step.start();
    const CommandPacket request(kGetDeviceNameAndVersion);
    if (!exchange.sendRequest(request)) {
        step.writeFailed();
        return false;
    }
    log.print(">> TX :");
    log.dumpHex(request.bytes, request.size());
    ReplyPacket reply;
    // A reply shorter than kIdentityReply counts as a failed read, so the fields below are never
    // taken from bytes the box didn't send.
    if (!exchange.readReply(reply) || reply.received < kIdentityReply) {
        step.readFailed();
        return false;
    }
    log.print("<< RX :");
    log.dumpHex(reply.bytes, reply.received);
    step.end();
    box.deviceNumber = reply.u16At(2);
    box.firmwareVersion = reply.u16At(4);
    return true;
}

bool queryBoxIdentity(const Exchange &exchange, Prompter &prompter, const QString &caption, BoxIdentity &box)
{
    if (!exchange.open()) {
        prompter.message(QStringLiteral("Morwell USB Driver can't be Open!"), caption);
        exchange.log().print("Morwell USB Driver can't be Open!\r\n");
        return false;
    }
    // Clearing first keeps a reply left over from an earlier request from being taken as the
    // answer to this one.
    exchange.clearReceiveBuffer();
    return askBoxIdentity(exchange, prompter, caption, box);
}

BoxCheck confirmBox(const Exchange &exchange, Prompter &prompter, const QString &caption, const ConfirmedBox &expected)
{
    exchange.clearReceiveBuffer();
    BoxIdentity reported;
    if (!askBoxIdentity(exchange, prompter, caption, reported))
        return BoxCheck::Unreachable;
    if (reported == expected.identity)
        return BoxCheck::Same;
    const QString runs = deviceText(reported, QString());
    const QString was = deviceText(expected.identity, expected.deviceName);
    exchange.log().print("The box runs other firmware! <- %s, not %s\r\n", runs.toUtf8().constData(),
                         was.toUtf8().constData());
    prompter.message(QStringLiteral("The box runs other firmware than when it was checked!\r\n\r\n"
                                    "Now: %1\r\nChecked: %2\r\n\r\n"
                                    "Nothing else was sent to the box. Check it again with RUN before the next "
                                    "operation.")
                         .arg(runs, was),
                     caption);
    return BoxCheck::Other;
}
