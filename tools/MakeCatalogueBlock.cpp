// make-catalogue-block <catalogue text> <block file>
// Turns the readable catalogue (resources/catalogue.txt) into the catalogue block.

#include "catalogue/DeviceCatalogue.h"
#include "tools/LineFields.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <stdexcept>

namespace {
// Reads the seven-field catalogue records, skipping blank and comment lines, and throws on the
// first bad record.
QList<DeviceCatalogueEntry> readCatalogue(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("cannot read " + path.toStdString());
    QList<DeviceCatalogueEntry> entries;
    while (!file.atEnd()) {
        const auto fields = LineFields::split(QString::fromUtf8(file.readLine()), 7);
        if (!fields)
            continue;
        DeviceCatalogueEntry entry;
        // Each narrowing cast is exact because number() has already refused anything over the
        // given maximum.
        entry.number = uint16_t(LineFields::number(fields->at(0), 0xFFFF));
        entry.sectorSizeKB = LineFields::number(fields->at(1), 0xFFFFFFFF);
        entry.flashSizeKB = LineFields::number(fields->at(2), 0xFFFFFFFF);
        entry.chipId = uint8_t(LineFields::number(fields->at(3), 0xFF));
        entry.interFlashManufId = uint8_t(LineFields::number(fields->at(4), 0xFF));
        entry.interFlashDevId = uint8_t(LineFields::number(fields->at(5), 0xFF));
        entry.name = fields->at(6);
        // The limit counts UTF-8 bytes, not characters, so a name with non-ASCII letters reaches
        // it sooner.
        if (entry.name.toUtf8().size() > DeviceCatalogueEntry::kMaxNameBytes)
            throw std::runtime_error("name longer than 21 bytes: " + entry.name.toStdString());
        entries.append(entry);
    }
    // An empty file fails here as well, because it has no terminator record.
    if (entries.isEmpty() || entries.last() != DeviceCatalogueEntry::terminator())
        throw std::runtime_error("the last record must be 0xFFFF \"Not Registered!\" with zero values");
    return entries;
}
} // namespace

int main(int argc, char **argv)
{
    // A usage mistake exits with 2, while read, parse and write errors exit with 1.
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-catalogue-block <catalogue text> <block file>\n");
        return 2;
    }
    try {
        const QByteArray block = DeviceCatalogue::encodeBlock(readCatalogue(QString::fromLocal8Bit(argv[1])));
        QSaveFile out(QString::fromLocal8Bit(argv[2]));
        // QSaveFile writes to a temporary file and renames it only on commit, so a failed write
        // leaves any earlier block file as it was.
        if (!out.open(QIODevice::WriteOnly) || out.write(block) != block.size() || !out.commit())
            throw std::runtime_error("cannot write " + std::string(argv[2]));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "make-catalogue-block: %s\n", e.what());
        return 1;
    }
    return 0;
}
