/*
 * Converts between catalogue block bytes and entry lists, loads the block from the main program
 * file through ProgramBlocks, and looks entries up by device number.
 */
#include "catalogue/DeviceCatalogue.h"

#include "platform/ProgramBlocks.h"

#include <QFileInfo>

QList<DeviceCatalogueEntry> DeviceCatalogue::parseBlock(const QByteArray &block)
{
    QList<DeviceCatalogueEntry> entries;
    // Integer division drops any trailing partial record: a 100-byte block gives 2 records, and
    // the last 4 bytes are ignored.
    const qsizetype count = block.size() / DeviceCatalogueEntry::kRecordSize;
    for (qsizetype i = 0; i < count; ++i)
        entries.append(DeviceCatalogueEntry::fromRecord(block.constData() + i * DeviceCatalogueEntry::kRecordSize));
    return entries;
}

QByteArray DeviceCatalogue::encodeBlock(const QList<DeviceCatalogueEntry> &entries)
{
    QByteArray block;
    // Reserving kRecordSize bytes per entry lets the appends fit without regrowing.
    block.reserve(entries.size() * DeviceCatalogueEntry::kRecordSize);
    for (const DeviceCatalogueEntry &entry : entries)
        block += entry.toRecord();
    return block;
}

bool DeviceCatalogue::load(const QString &programFile, Prompter &prompter)
{
    const ProgramBlocks::ReadResult block = ProgramBlocks::read(programFile, ProgramBlocks::kDevVer);
    const QString caption = QStringLiteral("Error!");
    switch (block.error) {
    // The list is replaced only on success, so a failed load leaves the earlier entries in place.
    case ProgramBlocks::Error::None: entries_ = parseBlock(block.data); return true;
    case ProgramBlocks::Error::CannotOpen:
        prompter.message(QStringLiteral("LoadLibrary Error!\r\n(") + QFileInfo(programFile).fileName()
                             + QStringLiteral(")"),
                         caption);
        return false;
    // A missing block and a damaged block get the same message.
    case ProgramBlocks::Error::NotFound:
    case ProgramBlocks::Error::Damaged:
        prompter.message(QStringLiteral("FindResource Error!(IDR_DEV_VER)"), caption);
        return false;
    }
    // Reached only for an error value that the switch does not list.
    return false;
}

DeviceCatalogueEntry DeviceCatalogue::findByNumber(uint16_t number) const
{
    for (const DeviceCatalogueEntry &entry : entries_) {
        // The terminator stops the search, so no entry after it is ever found.
        if (entry.number == number || entry.number == DeviceCatalogueEntry::kTerminatorNumber)
            return entry;
    }
    // Without a terminator in the list, an unknown number still gets the terminator's values.
    return DeviceCatalogueEntry::terminator();
}
