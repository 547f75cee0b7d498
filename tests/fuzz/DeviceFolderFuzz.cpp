// A Device folder of fuzzed images with a fuzzed catalogue: the scan lists every image, each
// selection shows what the image's header and the catalogue say or fails leaving the device
// as it was, and All Device Information gives one row of six texts per image.
#include "shell/DeviceInformation.h"
#include "shell/ImageList.h"
#include "shell/ImageSelection.h"
#include "tests/fuzz/Transcript.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QtEndian>

namespace {
// Keeps the last text set on each status line, so a selection's second line can be compared.
struct RecordedStatus : StatusLines {
    QString first;
    QString second;
    void setFirstLine(const QString &text) override { first = text; }
    void setSecondLine(const QString &text) override { second = text; }
};

// File names from a few letters, dots and a Korean syllable, so list texts cut at the last dot;
// none starts with a dot, which would make it a hidden file here.
QString imageName(const QByteArray &bytes)
{
    // Eight characters; each input byte mod 8 picks one, so any byte gives a valid character.
    static const QString letters = QStringLiteral("ab.Z_ 한-");
    QString name;
    for (char c : bytes)
        name += letters[uchar(c) % letters.size()];
    // The leading "i" keeps names from starting with a dot, and ".bin" makes every name an image.
    return QStringLiteral("i") + name + QStringLiteral(".bin");
}

QString operatorVersion(uint16_t version)
{
    // High byte in hex, low byte as two hex digits: 0x0105 gives "1.05".
    return QString::asprintf("%x.%02x", version >> 8, version & 0xFF);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    DeviceCatalogue catalogue;
    // Zero to three whole records; if input runs short, bytes returns fewer and parseBlock yields
    // fewer.
    catalogue.setEntries(DeviceCatalogue::parseBlock(in.bytes(DeviceCatalogueEntry::kRecordSize * (in.u8() % 4))));
    const int imageCount = in.u8() % 5;
    QMap<QString, QByteArray> images;
    for (int i = 0; i < imageCount; ++i) {
        // Names from at most 12 bytes; a repeated name replaces the earlier entry, so the map
        // holds the distinct files.
        const QString name = imageName(in.piece().left(12));
        images[name] = in.piece();
    }

    QDir folder(fuzzFolder().filePath(QStringLiteral("Device")));
    // The folder outlives each input, so earlier images are cleared before this input's are
    // written.
    folder.removeRecursively();
    FUZZ_CHECK(folder.mkpath(QStringLiteral(".")));
    for (auto it = images.cbegin(); it != images.cend(); ++it) {
        QFile file(folder.filePath(it.key()));
        FUZZ_CHECK(file.open(QIODevice::WriteOnly));
        file.write(it.value());
    }
    // Only "*.bin" files are images.
    QFile(folder.filePath(QStringLiteral("notes.txt"))).open(QIODevice::WriteOnly);

    Transcript transcript;
    TranscriptPrompter prompter(transcript);
    RunLog log;
    RecordedStatus status;
    const ImageContext context{folder.path(), QStringLiteral("Varnel"), prompter, log.log, status};

    SelectionState state;
    // scanImages answers true exactly when an image exists, and lists the same names, order aside.
    FUZZ_CHECK(scanImages(context, state.images) == !images.isEmpty());
    FUZZ_CHECK(QSet<QString>(state.images.begin(), state.images.end())
               == QSet<QString>(images.keyBegin(), images.keyEnd()));
    for (const QString &name : state.images)
        FUZZ_CHECK(name.startsWith(imageEntryText(name)) && imageEntryText(name).size() < name.size());

    // Indexes -1 and size are out of range, so each run also tries both failing ends; a copy of
    // the state checks that failure leaves the device alone.
    for (int index = -1; index <= int(state.images.size()); ++index) {
        const SelectionState previous = state;
        if (!selectImage(context, index, catalogue, state)) {
            FUZZ_CHECK(state.image.bytes == previous.image.bytes && state.device.number == previous.device.number
                       && state.device.name == previous.device.name);
            continue;
        }
        const QByteArray &bytes = images.value(state.images.value(index));
        // A selected image is at least a header long; its device number is the first little-endian
        // 16 bits and its version the next.
        FUZZ_CHECK(bytes.size() >= DeviceImage::kHeaderSize && state.image.bytes == bytes);
        const uint16_t number = qFromLittleEndian<quint16>(bytes.constData());
        const uint16_t version = qFromLittleEndian<quint16>(bytes.constData() + 2);
        const DeviceCatalogueEntry entry = catalogue.findByNumber(number);
        FUZZ_CHECK(state.device.number == number && state.device.version == version);
        FUZZ_CHECK(state.device.name == entry.name && state.device.flashSizeKB == entry.flashSizeKB);
        // The second status line reads like " [name] - Version 1.05".
        FUZZ_CHECK(status.second == QStringLiteral(" [%1] - Version %2").arg(entry.name, operatorVersion(version)));
    }

    // One row per listed image, in the list's order.
    const QList<DeviceInformationRow> rows = collectDeviceInformation(context, state.images, catalogue);
    FUZZ_CHECK(rows.size() == state.images.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const DeviceInformationRow &row = rows[i];
        const QByteArray &bytes = images.value(row.fileName);
        FUZZ_CHECK(row.fileName == state.images[i]);
        if (bytes.size() >= DeviceImage::kHeaderSize) {
            FUZZ_CHECK(row.number == qFromLittleEndian<quint16>(bytes.constData()));
            FUZZ_CHECK(row.deviceName == catalogue.findByNumber(row.number).name);
        } else {
            // A file shorter than the header gets the terminator's name and number 0.
            FUZZ_CHECK(row.deviceName == DeviceCatalogueEntry::terminator().name && row.number == 0);
        }
        const QStringList texts = deviceInformationTexts(row);
        // Of the six texts, the third is the version and the sixth the file name.
        FUZZ_CHECK(texts.size() == 6 && texts[5] == row.fileName && texts[2] == operatorVersion(row.version));
    }
    return 0;
}
