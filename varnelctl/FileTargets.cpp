#include "varnelctl/FileTargets.h"

#include "firmware-file/FirmwareImage.h"

#include <QFileInfo>

#include <algorithm>

std::optional<QString> readFileTargets(const QStringList &arguments, FileStart start, std::vector<FileTarget> &targets)
{
    if (arguments.isEmpty())
        return QStringLiteral("no FILE given.");
    for (const QString &argument : arguments) {
        FileTarget target;
        target.path = argument;
        bool startGiven = false;
        const qsizetype at = argument.lastIndexOf(QLatin1Char('@'));
        // An '@' inside a folder name is part of the path.
        if (at >= 0 && !argument.mid(at).contains(QLatin1Char('/'))) {
            bool number = false;
            target.start = argument.mid(at + 1).toInt(&number, 10);
            if (!number || target.start < 0)
                return QStringLiteral("'%1' is not a start number in '%2'.").arg(argument.mid(at + 1), argument);
            target.path = argument.left(at);
            startGiven = true;
        } else if (start == FileStart::Required) {
            return QStringLiteral("'%1' gives no start: write FILE@NUMBER.").arg(argument);
        }
        const QFileInfo info(target.path);
        if (!info.exists())
            return QStringLiteral("'%1' does not exist.").arg(target.path);
        if (!info.isFile())
            return QStringLiteral("'%1' is not a regular file.").arg(target.path);
        target.size = info.size();
        if (target.size == 0)
            return QStringLiteral("'%1' is empty.").arg(target.path);
        if (firmware::formatOfFile(target.path) != firmware::Format::Bin) {
            if (startGiven && start == FileStart::Optional)
                return QStringLiteral("'%1' is a HEX or S-record file, placed by its own addresses: give it "
                                      "without @SECTOR.")
                    .arg(target.path);
            const firmware::Loaded loaded = firmware::load(target.path);
            if (loaded.result == firmware::Loaded::Result::Refused)
                return loaded.refusal;
            if (!loaded.image)
                return QStringLiteral("'%1' can't be read.").arg(target.path);
            target.size = loaded.image->bytes.size();
            target.address = loaded.image->base;
        }
        targets.push_back(target);
    }
    return std::nullopt;
}

void placeByAddress(std::vector<FileTarget> &targets, uint32_t sectorBytes)
{
    for (FileTarget &target : targets) {
        if (!target.address || sectorBytes == 0)
            continue;
        target.start = int(*target.address / sectorBytes);
        target.size += *target.address % sectorBytes;
    }
}

std::optional<QString> layoutRefusal(const std::vector<FileTarget> &targets, int64_t unitBytes, int64_t units,
                                     const char *unit)
{
    std::vector<FileTarget> ordered = targets;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const FileTarget &a, const FileTarget &b) { return a.start < b.start; });
    int64_t firstFree = 0;
    const QString unitName = QString::fromLatin1(unit);
    for (const FileTarget &target : ordered) {
        if (target.start >= units)
            return QStringLiteral("'%1' starts at %2 %3, past the last one (%4).")
                .arg(target.path, unitName)
                .arg(target.start)
                .arg(units - 1);
        if (target.start < firstFree)
            return QStringLiteral("'%1' starts at %2 %3, inside the file before it (free from %4).")
                .arg(target.path, unitName)
                .arg(target.start)
                .arg(firstFree);
        firstFree = target.start + (target.size + unitBytes - 1) / unitBytes;
        if (firstFree > units)
            return QStringLiteral("'%1' (%2 bytes from %3 %4) runs past the end of the flash.")
                .arg(target.path)
                .arg(target.size)
                .arg(unitName)
                .arg(target.start);
    }
    return std::nullopt;
}
