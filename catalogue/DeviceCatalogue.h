#pragma once

#include "catalogue/DeviceCatalogueEntry.h"
#include "platform/Prompter.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

// The devices the box can serve, in block order, terminator included. Read from the catalogue
// block of the main program file once per run.
class DeviceCatalogue {
public:
    // Every whole record of `block`, in order; a trailing partial record is ignored.
    static QList<DeviceCatalogueEntry> parseBlock(const QByteArray &block);
    // One record per entry, in order; nothing is added, so a catalogue block lists its
    // terminator as its last entry.
    static QByteArray encodeBlock(const QList<DeviceCatalogueEntry> &entries);

    // Reads the catalogue block of `programFile` and replaces the list. On failure shows the
    // platform error (caption "Error!"), keeps the list as it was and returns false; the caller
    // reports the failed load.
    bool load(const QString &programFile, Prompter &prompter);

    // The first entry whose number is `number` or 0xFFFF. A list without a terminator answers an
    // unknown number with the terminator's values all the same.
    DeviceCatalogueEntry findByNumber(uint16_t number) const;

    const QList<DeviceCatalogueEntry> &entries() const { return entries_; }
    void setEntries(QList<DeviceCatalogueEntry> entries) { entries_ = std::move(entries); }

private:
    QList<DeviceCatalogueEntry> entries_;
};
