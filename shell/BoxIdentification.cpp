/*
 * Decides what RUN does next from the selected image and what the box reports: stop, open the
 * device window, or load firmware. It checks the selected device and the image first, queries the
 * box, and reads the image header's number and version. It then fills `device` and `box` from both
 * and logs their catalogue names. Finally it compares number and version, asking the user through
 * the prompter before any load.
 */
#include "shell/BoxIdentification.h"

#include "catalogue/ImageHeader.h"
RunOutcome identifyBox(const Exchange &exchange, Prompter &prompter, const QString &caption,
                       const DeviceCatalogue &catalogue, const DeviceImage &image, CurrentDevice &device,
                       BoxIdentity &box)
{
    MessageLog &log = exchange.log();
    // A selected device number of 0xFFFF stops the run with a message before the box is asked.
    if (device.number == 0xFFFF) {
        prompter.message(QStringLiteral("등록되지 않은 디바이스입니다.\r\n바이너리 파일을 확인하십시오!"), caption);
        return RunOutcome::Stopped;
    }
    // Without an image there is nothing to compare with or to load.
    if (image.bytes.size() < DeviceImage::kHeaderSize) {
        prompter.message(QStringLiteral("No device firmware image is loaded.\r\n"
                                        "Put the device's .bin file into the Device folder and select it."),
                         caption);
        return RunOutcome::Stopped;
    }
    BoxIdentity reported;
    if (!queryBoxIdentity(exchange, prompter, caption, reported))
        return RunOutcome::Stopped;

    // Read only after the size check above, the header gives the image's device number and
    // version.
    const auto [imageNumber, imageVersion] = ImageHeader::from(image.bytes);

    box.deviceNumber = reported.deviceNumber;
    device.number = imageNumber;
    const DeviceCatalogueEntry boxEntry = catalogue.findByNumber(box.deviceNumber);
    log.print("현재 Varnel는 <%s> 용으로 설정되어 있습니다.\r\n", boxEntry.name.toUtf8().constData());
    const DeviceCatalogueEntry imageEntry = catalogue.findByNumber(imageNumber);
    log.print("현재 선택된 디바이스는 <%s> 용 입니다.\r\n\r\n", imageEntry.name.toUtf8().constData());
    device.name = imageEntry.name;
    box.firmwareVersion = reported.firmwareVersion;
    device.version = imageVersion;
    log.print("현재 Varnel의 버전은 < 0x%X > 입니다.\r\n", box.firmwareVersion);
    log.print("현재 선택된 디바이스의 버전은 < %s > 입니다.\r\n\r\n", qPrintable(versionText(imageVersion)));

    const auto loadIfYes = [&](const QString &text, const QString &question) {
        return prompter.askYes(text, question) ? RunOutcome::LoadFirmware : RunOutcome::Stopped;
    };
    // Same device: equal versions open the window directly, while different versions ask, and a No
    // still opens the window with the box's current firmware.
    if (box.deviceNumber == imageNumber) {
        if (box.firmwareVersion == imageVersion)
            return RunOutcome::OpenDeviceWindow;
        const QString text = QStringLiteral("Varnel의 버전은 %1\r\nPC Program의 버전은 %2\r\n업데이트 하시겠습니까?")
                                 .arg(versionText(box.firmwareVersion), versionText(imageVersion));
        return prompter.askYes(text, QStringLiteral("버전 체크?")) ? RunOutcome::LoadFirmware
                                                                   : RunOutcome::OpenDeviceWindow;
    }
    // An entry whose number is kTerminatorNumber counts as not in the catalogue.
    const bool boxKnown = boxEntry.number != DeviceCatalogueEntry::kTerminatorNumber;
    const bool imageKnown = imageEntry.number != DeviceCatalogueEntry::kTerminatorNumber;
    // An unknown box device asks to be replaced; a known box with an unknown image stops instead.
    if (!boxKnown)
        return loadIfYes(QStringLiteral("현재 Varnel의 동작 프로그램은 등록되지 않은 디바이스용입니다.\r\n"
                                        "선택된 디바이스로 교체하시겠습니까?"),
                         QStringLiteral("디바이스 교체?"));
    if (!imageKnown) {
        prompter.message(QStringLiteral("Current Device Name(PC's Binary File) is not registered!"), caption);
        return RunOutcome::Stopped;
    }
    // Both devices are known but differ: asks to replace, naming both.
    return loadIfYes(QStringLiteral("현재 Varnel는 <%1> 용으로 설정되어 있습니다.\r\n"
                                    "현재 선택된 디바이스는 <%2> 용 입니다.\r\n"
                                    "선택된 디바이스 이름이 Varnel와 다릅니다.\r\n디바이스를 교체하시겠습니까?")
                         .arg(boxEntry.name, imageEntry.name),
                     QStringLiteral("디바이스 교체?"));
}
