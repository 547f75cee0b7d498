// The catalogue block: parsed, encoded and parsed again, every record keeps its number, sizes
// and ids, a name that fits its field as UTF-8 keeps its text, and what the encoder wrote
// reads back to the same bytes. Lookups answer with the number asked for or a terminator.
#include "catalogue/DeviceCatalogue.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>

namespace {
// The name field's bytes up to its first zero, when it has one.
bool nameFitsField(const char *record, QByteArray &name)
{
    const char *field = record + 2;
    const char *end = std::find(field, field + DeviceCatalogueEntry::kNameField, '\0');
    name = QByteArray(field, end - field);
    return name.size() <= DeviceCatalogueEntry::kMaxNameBytes;
}

bool validUtf8(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    const uint16_t asked = in.u16();
    const QByteArray block = in.rest();

    const QList<DeviceCatalogueEntry> entries = DeviceCatalogue::parseBlock(block);
    FUZZ_CHECK(entries.size() == block.size() / DeviceCatalogueEntry::kRecordSize);
    const QByteArray encoded = DeviceCatalogue::encodeBlock(entries);
    FUZZ_CHECK(encoded.size() == entries.size() * DeviceCatalogueEntry::kRecordSize);
    const QList<DeviceCatalogueEntry> again = DeviceCatalogue::parseBlock(encoded);
    FUZZ_CHECK(again.size() == entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const DeviceCatalogueEntry &a = entries[i];
        const DeviceCatalogueEntry &b = again[i];
        FUZZ_CHECK(a.number == b.number && a.sectorSizeKB == b.sectorSizeKB && a.flashSizeKB == b.flashSizeKB);
        FUZZ_CHECK(a.chipId == b.chipId && a.interFlashManufId == b.interFlashManufId
                   && a.interFlashDevId == b.interFlashDevId);
        QByteArray name;
        if (nameFitsField(block.constData() + i * DeviceCatalogueEntry::kRecordSize, name) && validUtf8(name))
            FUZZ_CHECK(b.name == a.name && b.name.toUtf8() == name);
    }
    FUZZ_CHECK(DeviceCatalogue::encodeBlock(again) == encoded);

    DeviceCatalogue catalogue;
    catalogue.setEntries(entries);
    const DeviceCatalogueEntry found = catalogue.findByNumber(asked);
    FUZZ_CHECK(found.number == asked || found.number == DeviceCatalogueEntry::kTerminatorNumber);
    const auto first = std::find_if(entries.begin(), entries.end(), [&](const DeviceCatalogueEntry &e) {
        return e.number == asked || e.number == DeviceCatalogueEntry::kTerminatorNumber;
    });
    FUZZ_CHECK(first == entries.end() ? found == DeviceCatalogueEntry::terminator() : found == *first);
    return 0;
}
