#include "varnelctl/DevicePreparation.h"

#include "shell/ImageSelection.h"

std::optional<ExitStatus> prepareDevice(Session &session, const CommandLine &, DeviceFamily family, BoxIdentity &box,
                                        CurrentDevice &device)
{
    if (!session.start() || !session.identify(box))
        return ExitStatus::Unreachable;
    device = catalogueDevice(session.catalogue, box.deviceNumber, box.firmwareVersion);
    const QString refusal =
        session.catalogue.findByNumber(box.deviceNumber).number == DeviceCatalogueEntry::kTerminatorNumber
            ? QStringLiteral("The box runs device 0x%1, which the catalogue doesn't know.")
                  .arg(box.deviceNumber, 4, 16, QLatin1Char('0'))
        : device.isNand() != (family == DeviceFamily::Nand)
            ? QStringLiteral("The box runs %1, not a %2 device.")
                  .arg(device.name,
                       family == DeviceFamily::Nand ? QStringLiteral("NAND") : QStringLiteral("target chip"))
            : QString();
    if (refusal.isEmpty())
        return std::nullopt;
    session.exchange.close();
    session.prompter.message(refusal, session.caption());
    return ExitStatus::OtherFirmware;
}
