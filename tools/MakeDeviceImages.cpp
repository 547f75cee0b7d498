// make-device-images <image definitions> <Device folder>
// Writes the sample firmware images listed in resources/device-images.txt: a 4-byte header
// (device number, version, little-endian) and a body that depends only on the header.

#include "tools/LineFields.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <cstdio>
#include <stdexcept>

namespace {
// The body comes from a generator seeded only by number and version, so the same header always
// gives the same bytes. The caller guarantees that size is at least 4.
QByteArray imageBytes(uint16_t number, uint16_t version, uint32_t size)
{
    QByteArray bytes(size, '\0');
    qToLittleEndian<quint16>(number, bytes.data());
    qToLittleEndian<quint16>(version, bytes.data() + 2);
    // An xorshift state of zero would stay zero forever, which is why the seed is kept nonzero.
    uint32_t state = ((uint32_t(number) << 16 | version) ^ 0x9E3779B9u) | 1; // xorshift32: odd, never 0
    for (uint32_t i = 4; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Only the low byte of each state goes into the image.
        bytes[i] = char(state);
    }
    return bytes;
}

void writeImages(const QString &definitions, const QString &folder)
{
    QFile file(definitions);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("cannot read " + definitions.toStdString());
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot create " + folder.toStdString());
    while (!file.atEnd()) {
        const auto fields = LineFields::split(QString::fromUtf8(file.readLine()), 4);
        if (!fields)
            continue;
        const auto number = uint16_t(LineFields::number(fields->at(0), 0xFFFF));
        const auto version = uint16_t(LineFields::number(fields->at(1), 0xFFFF));
        // The third field is in kilobytes: "64" gives 65536 bytes, and the cap of 64*1024 keeps
        // the product inside 32 bits.
        const uint32_t size = LineFields::number(fields->at(2), 64 * 1024) * 1024;
        // Since sizes are multiples of 1024, this is reached only when the size field is 0.
        if (size < 4)
            throw std::runtime_error("an image needs at least its header: " + fields->at(3).toStdString());
        const QByteArray bytes = imageBytes(number, version, size);
        // The fourth field is the file name inside the Device folder, and it may hold blanks.
        QSaveFile out(QDir(folder).filePath(fields->at(3)));
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            throw std::runtime_error("cannot write " + out.fileName().toStdString());
    }
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-device-images <image definitions> <Device folder>\n");
        return 2;
    }
    try {
        writeImages(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "make-device-images: %s\n", e.what());
        return 1;
    }
    return 0;
}
