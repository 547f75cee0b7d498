// RUN's box identification and the firmware loading after it, over replies a box could send.
// Each input runs twice, with different bytes behind every reply: both runs must show, log
// and send the same.
#include "shell/BoxIdentification.h"
#include "shell/FirmwareLoader.h"
#include "tests/fuzz/ReplyBox.h"
#include "tests/fuzz/Transcript.h"

namespace {
class RecordingDisplay : public LoaderDisplay {
public:
    RecordingDisplay(Transcript &transcript, int imageSize) : transcript_(transcript), imageSize_(imageSize) {}

    void setStatus(const QString &text) override { transcript_.add(QStringLiteral("status ") + text); }
    void setCounter(const char *phase, int bytes, int size) override
    {
        FUZZ_CHECK(size == imageSize_ && bytes > 0 && bytes <= size);
        transcript_.add(QString::asprintf("%s: %d/%d[byte]", phase, bytes, size));
    }
    void setProgressRange(int maximum) override
    {
        FUZZ_CHECK(maximum >= 0);
        maximum_ = maximum;
        position_ = 0;
        transcript_.add(QStringLiteral("range %1").arg(maximum));
    }
    void setProgress(int position) override
    {
        // The bar only moves forward and never past its end.
        FUZZ_CHECK(position > position_ && position <= maximum_);
        position_ = position;
        transcript_.add(QStringLiteral("position %1").arg(position));
    }

private:
    Transcript &transcript_;
    int imageSize_;
    int maximum_ = -1;
    int position_ = 0;
};

DeviceCatalogue shippedLikeCatalogue()
{
    DeviceCatalogueEntry known;
    known.number = 0x0005;
    known.name = QStringLiteral("ORIOLE-128K");
    known.sectorSizeKB = 16;
    known.flashSizeKB = 128;
    DeviceCatalogue catalogue;
    catalogue.setEntries({known, DeviceCatalogueEntry::terminator()});
    return catalogue;
}

QByteArray runOnce(const QByteArray &image, const QByteArray &script, uint8_t fill)
{
    static LinkDriver driver;
    if (!driver.isBound())
        FUZZ_CHECK(driver.bind(QString(), QStringLiteral(REPLY_BOX_PATH)));
    replybox::load(script, fill);

    Transcript transcript;
    TranscriptPrompter prompter(transcript);
    RunLog log;
    const Exchange exchange(driver, log.log);
    const DeviceCatalogue catalogue = shippedLikeCatalogue();
    DeviceImage deviceImage;
    deviceImage.fileName = QStringLiteral("image.bin");
    deviceImage.bytes = image;
    CurrentDevice device;
    BoxIdentity box;
    const RunOutcome outcome =
        identifyBox(exchange, prompter, QStringLiteral("Varnel"), catalogue, deviceImage, device, box);
    transcript.add(
        QStringLiteral("outcome %1 box %2 %3").arg(int(outcome)).arg(box.deviceNumber).arg(box.firmwareVersion));
    if (outcome == RunOutcome::LoadFirmware) {
        RecordingDisplay display(transcript, int(image.size()));
        const bool loaded = FirmwareLoader(exchange, prompter, QStringLiteral("Varnel"), display).load(image);
        transcript.add(QStringLiteral("loaded %1").arg(loaded));
    }
    return transcript.text + log.text() + replybox::requests();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    // An image of up to a few hundred bytes, header first: enough for short last pieces of
    // both the write and the verify.
    const int imageSize = in.u16() % 400;
    QByteArray image = in.bytes(4).left(imageSize);
    image += QByteArray(imageSize - image.size(), '\x5A');
    const QByteArray script = in.rest();
    checkSameRuns(runOnce(image, script, 0x00), runOnce(image, script, 0xA5));
    return 0;
}
