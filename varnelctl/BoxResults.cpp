/*
 * Turns the identity a box reported into the JSON object and the text line that results show, and
 * builds the result that ends a command.
 */
#include "varnelctl/BoxResults.h"

#include "link/BoxIdentity.h"
#include "session/OperationRecord.h"

QJsonObject boxJson(const CommandSession &session, const BoxIdentity &box)
{
    // The name comes from the catalogue, looked up by the reported device number.
    return boxJson(recordedDevice(session.boxOf(box, session.catalogue.findByNumber(box.deviceNumber).name)));
}

QString boxLine(const CommandSession &session, const BoxIdentity &box)
{
    const QString serial = session.driver.chosenBox();
    // With no chosen serial the line begins "Box: device 0x0012 ", and a simulated driver adds a
    // marker at its end.
    return (serial.isEmpty() ? QStringLiteral("Box: ") : QStringLiteral("Box %1: ").arg(serial))
           + QString::asprintf("device 0x%04X ", box.deviceNumber)
           + session.catalogue.findByNumber(box.deviceNumber).name + QStringLiteral(", firmware ")
           + versionText(box.firmwareVersion)
           + (session.driver.simulated() ? QStringLiteral(" (simulated box)") : QString());
}

CommandResult endedAs(const CommandSession &session, const CommandLine &line, ExitStatus status)
{
    CommandResult result;
    result.command = line.name();
    result.status = status;
    result.messages = session.prompter.messages();
    // The box field appears only once identify has stored what the box reported.
    if (session.reported)
        result.fields.insert(QStringLiteral("box"), boxJson(session, *session.reported));
    return result;
}
