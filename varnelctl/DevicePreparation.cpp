/*
 * Gets the box ready before a device command's work. prepareDevice checks the image path, starts
 * the session and hands on to prepareStartedDevice. That function either matches the box against
 * --image, loading it with --load, or asks the box what it runs. It then refuses a device the
 * catalogue lacks or one of the wrong family. On success the session is told which box and device
 * the work will confirm.
 */
#include "varnelctl/DevicePreparation.h"

#include "varnelctl/BoxResults.h"
#include "varnelctl/DeviceImageFile.h"

#include "link/BoxIdentity.h"

#include <QFileInfo>

namespace {
std::optional<ExitStatus> matchImage(CommandSession &session, const BoxRequest &request, PreparedBox &prepared)
{
    SelectionState selection;
    // An unreadable image ends the command as a usage fault (2), already told by readImage.
    if (!readImage(session, request.image, selection))
        return ExitStatus::Usage;
    const Comparison comparison =
        compareWithImage(session, selection, prepared.box, request.load ? Prompter::Answer::Yes : Prompter::Answer::No);
    if (comparison.interrupted)
        return ExitStatus::Interrupted;
    // When the comparison chose to load, a failed or stopped load ends the command with the
    // loader's status. Otherwise the image's device is the one to work with.
    if (comparison.outcome == RunOutcome::LoadFirmware) {
        if (const auto failed = loadFirmware(session, selection, request.image, prepared.box))
            return failed;
        prepared.loaded = true;
        // The box is closed after loading; the work opens it again, as after the window's loading.
        prepared.device = selection.device;
        return std::nullopt;
    }
    // The prompter's link-failure flag separates an unreachable box (3) from one running something
    // else (4).
    if (comparison.outcome == RunOutcome::Stopped)
        return session.prompter.linkFailed() ? ExitStatus::Unreachable : ExitStatus::OtherFirmware;
    // A question was asked and answered No, so the box runs another device or version; the
    // exchange is closed before ending with 4.
    if (comparison.differs) {
        session.exchange.close();
        return ExitStatus::OtherFirmware;
    }
    prepared.device = selection.device;
    return std::nullopt;
}
} // namespace

std::optional<ExitStatus> prepareDevice(CommandSession &session, const CommandLine &line, DeviceFamily family,
                                        PreparedBox &prepared)
{
    const BoxRequest request = BoxRequest::of(line);
    // This runs before the session starts, so a mistyped path ends the run without taking the box.
    if (!request.image.isEmpty() && !QFileInfo(request.image).isFile())
        return line.usageError(QStringLiteral("'%1' is no image file.").arg(request.image));
    if (const auto ended = session.start(line, request.box))
        return ended;
    return prepareStartedDevice(session, request, family, prepared);
}

std::optional<ExitStatus> prepareStartedDevice(CommandSession &session, const BoxRequest &request, DeviceFamily family,
                                               PreparedBox &prepared)
{
    if (!request.image.isEmpty()) {
        if (const auto ended = matchImage(session, request, prepared))
            return ended;
    } else {
        if (const auto ended = session.identify(prepared.box))
            return ended;
        // Without --image, the device comes from the catalogue, by the number and version the box
        // reported.
        prepared.device = catalogueDevice(session.catalogue, prepared.box.deviceNumber, prepared.box.firmwareVersion);
    }
    const CurrentDevice &device = prepared.device;
    // The unknown-device check comes first: a number the catalogue lacks finds the terminator
    // entry, and device 0x1a prints as "0x001a". Next, a NAND device for a target command, or the
    // reverse, is refused.
    const QString refusal =
        session.catalogue.findByNumber(device.number).number == DeviceCatalogueEntry::kTerminatorNumber
            ? QStringLiteral("The box runs device 0x%1, which the catalogue doesn't know.")
                  .arg(device.number, 4, 16, QLatin1Char('0'))
        : device.isNand() != (family == DeviceFamily::Nand)
            ? QStringLiteral("The box runs %1, not a %2 device.")
                  .arg(device.name,
                       family == DeviceFamily::Nand ? QStringLiteral("NAND") : QStringLiteral("target chip"))
            : QString();
    if (refusal.isEmpty()) {
        const ConfirmedBox runs = prepared.runsNow(session.catalogue);
        session.setBox(runs.identity, runs.deviceName);
        return std::nullopt;
    }
    session.exchange.close();
    session.prompter.message(refusal, session.caption);
    return ExitStatus::OtherFirmware;
}

ConfirmedBox PreparedBox::runsNow(const DeviceCatalogue &catalogue) const
{
    // After a load, the box identity reported earlier describes the old firmware, so what runs now
    // is the loaded image's device and version.
    if (loaded)
        return {{device.number, device.version}, device.name};
    return {box, catalogue.findByNumber(box.deviceNumber).name};
}

void addBoxResult(CommandResult &result, const CommandSession &session, const PreparedBox &prepared)
{
    result.summary << boxLine(session, prepared.box);
    // "loaded" appears in the fields only when true.
    if (prepared.loaded) {
        result.fields.insert(QStringLiteral("loaded"), true);
        result.summary << QStringLiteral("Loaded %1 %2 into the box")
                              .arg(prepared.device.name, versionText(prepared.device.version));
    }
}
