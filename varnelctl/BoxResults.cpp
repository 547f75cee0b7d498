#include "varnelctl/BoxResults.h"

#include "link/BoxIdentity.h"

QJsonObject boxJson(const BoxIdentity &box, const DeviceCatalogue &catalogue)
{
    return {{QStringLiteral("deviceNumber"), QString::asprintf("0x%04X", box.deviceNumber)},
            {QStringLiteral("name"), catalogue.findByNumber(box.deviceNumber).name},
            {QStringLiteral("firmwareVersion"), versionText(box.firmwareVersion)}};
}

QString boxLine(const BoxIdentity &box, const DeviceCatalogue &catalogue)
{
    return QString::asprintf("Box: device 0x%04X ", box.deviceNumber) + catalogue.findByNumber(box.deviceNumber).name
           + QStringLiteral(", firmware ") + versionText(box.firmwareVersion);
}

CommandResult endedAs(const CommandSession &session, const CommandLine &line, ExitStatus status)
{
    CommandResult result;
    result.command = line.name();
    result.status = status;
    result.messages = session.prompter.messages();
    return result;
}
