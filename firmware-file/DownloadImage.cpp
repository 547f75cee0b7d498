/*
 * Turns a download file into an Image, choosing how to read it from its name's extension alone. A
 * binary's whole content becomes an image at address 0. HEX and S-record text goes through a
 * LineReader to assembleImage, either from memory (parse) or from the file read in blocks with
 * progress (loadRecordFile). load dispatches on formatOfFile.
 */
#include "firmware-file/DownloadImage.h"

#include "firmware-file/ImageAssembly.h"
#include "firmware-file/LineReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <new>

namespace firmware {
namespace {
Loaded binary(QByteArray bytes)
{
    Loaded loaded;
    loaded.result = Loaded::Result::Loaded;
    loaded.image = Image{Format::Bin, 0, std::move(bytes)};
    return loaded;
}
} // namespace

QString formatName(Format format)
{
    switch (format) {
    case Format::Hex: return QStringLiteral("HEX");
    case Format::Srec: return QStringLiteral("SREC");
    case Format::Bin: break;
    }
    return QStringLiteral("BIN");
}

Format formatOfFile(const QString &path)
{
    // suffix is the part after the last dot, so "FW.S19" gives "s19" and "a.tar.hex" gives "hex".
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("hex") || suffix == QLatin1String("ihex"))
        return Format::Hex;
    for (const char *s : {"s19", "s28", "s37", "srec", "mot"})
        if (suffix == QLatin1String(s))
            return Format::Srec;
    // Any other suffix, or none, is read as a raw binary.
    return Format::Bin;
}

Loaded parse(QByteArrayView text, Format format, const QString &name)
{
    if (format == Format::Bin)
        return binary(text.toByteArray());
    LineReader lines(text);
    // A reader over memory starts at its end and never refills, so it can't be abandoned and the
    // optional always holds a value.
    return *assembleImage(lines, format, name);
}

std::optional<Loaded> loadRecordFile(const QString &path, Format format, const Progress &progress)
{
    QFile file(path);
    // A pipe or device could block for good.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return Loaded{};
    // Two passes over the text.
    LineReader lines(file, 2 * file.size(), progress);
    // Refusals name the file in the platform's own path form.
    return assembleImage(lines, format, QDir::toNativeSeparators(path));
}

Loaded load(const QString &path)
{
    const Format format = formatOfFile(path);
    if (format != Format::Bin)
        return *loadRecordFile(path, format, Progress());
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes;
    try {
        bytes = file.readAll();
    } catch (const std::bad_alloc &) {
        return {};
    }
    // A short read, or a file that changed size after it was opened, is treated as unreadable.
    if (bytes.size() != file.size())
        return {};
    return binary(std::move(bytes));
}

} // namespace firmware
