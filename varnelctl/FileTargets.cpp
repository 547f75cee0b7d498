/*
 * Turns "FILE[@NUMBER]" command-line arguments into FileTarget records and maps those records to
 * FilePlace positions counted in units. readFileTargets must run first, because placesOf reads the
 * start, size and address that it fills. readFileTargets stops at the first bad argument and
 * returns its refusal text. For a HEX or S-record file, the size becomes the loaded image's byte
 * count and the address becomes the image's base. placesOf then places such a file by that address
 * when the start is optional.
 */
#include "varnelctl/FileTargets.h"

#include "firmware-file/DownloadImage.h"

#include <QFileInfo>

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
            // This is a decimal parse, so "file@" (empty), "file@12a" and "file@-3" are all
            // refused.
            target.start = argument.mid(at + 1).toInt(&number, 10);
            if (!number || target.start < 0)
                return QStringLiteral("'%1' is not a start number in '%2'.").arg(argument.mid(at + 1), argument);
            target.path = argument.left(at);
            startGiven = true;
        } else if (start == FileStart::Required) {
            return QStringLiteral("'%1' gives no start: write FILE@NUMBER.").arg(argument);
        }
        // Existence, type and size are checked on the path without its "@NUMBER".
        const QFileInfo info(target.path);
        if (!info.exists())
            return QStringLiteral("'%1' does not exist.").arg(target.path);
        if (!info.isFile())
            return QStringLiteral("'%1' is not a regular file.").arg(target.path);
        // For a plain binary this is the file's length on disk, and it is kept; other formats
        // replace it below with their image's length.
        target.size = info.size();
        if (target.size == 0)
            return QStringLiteral("'%1' is empty.").arg(target.path);
        // Each non-binary file is loaded whole here, so a bad record is reported before any box is
        // touched.
        if (firmware::formatOfFile(target.path) != firmware::Format::Bin) {
            if (startGiven && start == FileStart::Optional)
                return QStringLiteral("'%1' is a HEX or S-record file, placed by its own addresses: give it "
                                      "without @SECTOR.")
                    .arg(target.path);
            const firmware::Loaded loaded = firmware::load(target.path);
            // A Refused load carries the reader's own text; any other load without an image gets
            // the generic message.
            if (loaded.result == firmware::Loaded::Result::Refused)
                return loaded.refusal;
            if (!loaded.image)
                return QStringLiteral("'%1' can't be read.").arg(target.path);
            target.size = loaded.image->bytes.size();
            target.address = loaded.image->base;
        }
        // On a later refusal, the targets pushed so far stay in the caller's vector.
        targets.push_back(target);
    }
    return std::nullopt;
}

std::vector<FilePlace> placesOf(const std::vector<FileTarget> &targets, FileStart start, uint64_t unitBytes)
{
    std::vector<FilePlace> places;
    // With FileStart::Required, even a HEX file is placed at its @BLOCK, whatever address it
    // holds.
    for (const FileTarget &target : targets)
        places.push_back(target.address && start == FileStart::Optional
                             ? FilePlace::atAddress(*target.address, uint64_t(target.size), unitBytes)
                             : FilePlace::atUnit(target.start, uint64_t(target.size), unitBytes));
    return places;
}
