/*
 * Wraps catalogue access for the editor. loadCatalogue passes the catalogue's own load through,
 * and writeCatalogue replaces the catalogue block of the program file through ProgramBlocks,
 * reporting each outcome through the prompter.
 */
#include "catalogue-editor/CatalogueFile.h"

#include "catalogue/DeviceCatalogue.h"
#include "platform/ProgramBlocks.h"

#include <QFile>
#include <QFileInfo>

namespace {
const QString kErrorCaption = QStringLiteral("Error!");
}

std::optional<QList<DeviceCatalogueEntry>> loadCatalogue(const QString &mainProgram, Prompter &prompter)
{
    DeviceCatalogue catalogue;
    if (!catalogue.load(mainProgram, prompter))
        return std::nullopt;
    return catalogue.entries();
}

bool writeCatalogue(const QString &mainProgram, const QList<DeviceCatalogueEntry> &entries, Prompter &prompter)
{
    const QString fileName = QFileInfo(mainProgram).fileName();
    QFile file(mainProgram);
    // Opening read-write without creating checks that the file exists and can be written, giving
    // that case its own message. The handle is closed at once.
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
        prompter.message(fileName + QStringLiteral(" file can not open!"), kErrorCaption);
        return false;
    }
    file.close();

    QList<DeviceCatalogueEntry> records = entries;
    // The caller's list has no terminator, so one is appended, matching shownEntries, which drops
    // the last record.
    records.append(DeviceCatalogueEntry::terminator());
    QString why;
    if (!ProgramBlocks::replace(mainProgram, ProgramBlocks::kDevVer, DeviceCatalogue::encodeBlock(records), &why)) {
        prompter.message(fileName + QStringLiteral(" file can not be written!\r\n(") + why
                             + QStringLiteral(")\r\nThe device list in it is unchanged."),
                         kErrorCaption);
        return false;
    }
    prompter.message(QStringLiteral("완료"), QStringLiteral("Complete!"));
    return true;
}
