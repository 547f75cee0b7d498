/*
 * Loads download files as images, as DownloadImage.cpp does, but when a name has no known
 * extension it looks at the content. Known suffixes decide the format directly; any other name has
 * its first line inspected, and a line that looks like a HEX or S-record line picks that format.
 * Record files go through a LineReader to assembleImage in two passes. Binaries are read whole
 * into an image at address 0.
 */
#include "firmware-file/FirmwareImage.h"

#include "firmware-file/ImageAssembly.h"
#include "firmware-file/LineReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <new>

namespace firmware {
namespace {
// Enough of a file to hold its first record line.
constexpr qsizetype kHeadBytes = 1100;

// The whitespace that may come before the first record.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The first line, without leading blanks, is a ':' or an 'S' and a digit followed only by hex
// digits up to the line end.
std::optional<Format> recordFormatOfFirstLine(QByteArrayView head)
{
    // Skips leading blank lines and indentation.
    qsizetype i = 0;
    while (i < head.size() && isBlank(head[i]))
        ++i;
    // Needs at least three characters from `i` onwards, which also keeps head[i + 1] in range.
    // ":10" passes this check, ":1" does not.
    if (i + 2 >= head.size())
        return std::nullopt;
    Format format;
    if (head[i] == ':') {
        format = Format::Hex;
        i += 1;
    } else if (head[i] == 'S' && head[i + 1] >= '0' && head[i + 1] <= '9') {
        format = Format::Srec;
        i += 2;
    } else {
        return std::nullopt;
    }
    qsizetype digits = 0;
    // Counts hex digits up to the line end or the end of `head`, so a first line longer than the
    // head is judged only by its first part.
    for (; i < head.size() && head[i] != '\r' && head[i] != '\n'; ++i, ++digits)
        if (!isHexDigit(head[i]))
            return std::nullopt;
    // At least two hex digits are needed: ":10..." qualifies, while "S1" followed by one digit
    // does not.
    return digits >= 2 ? std::optional(format) : std::nullopt;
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

// An explicit .bin suffix stays binary even if its text looks like records. An unknown suffix such
// as "fw.dat" whose content starts ":100000..." is read as HEX.
Format formatOf(const QString &path, QByteArrayView head)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("bin"))
        return Format::Bin;
    if (suffix == QLatin1String("hex") || suffix == QLatin1String("ihex"))
        return Format::Hex;
    for (const char *s : {"s19", "s28", "s37", "srec", "mot"})
        if (suffix == QLatin1String(s))
            return Format::Srec;
    return recordFormatOfFirstLine(head).value_or(Format::Bin);
}

Format formatOfFile(const QString &path)
{
    QFile file(path);
    // A file that can't be inspected is called binary, and load then finds it unreadable when it
    // tries to open it.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return Format::Bin;
    // Reads at most kHeadBytes bytes; a shorter file gives a shorter head.
    return formatOf(path, file.read(kHeadBytes));
}

Loaded parse(QByteArrayView text, Format format, const QString &name)
{
    if (format == Format::Bin) {
        Loaded loaded;
        loaded.result = Loaded::Result::Loaded;
        loaded.image = Image{Format::Bin, 0, text.toByteArray()};
        return loaded;
    }
    LineReader lines(text);
    // A reader over memory is never abandoned, so the optional always holds a value.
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
    // With an empty Progress the optional can't be empty.
    if (format != Format::Bin)
        return *loadRecordFile(path, format, Progress());
    const QFileInfo info(path);
    QFile file(path);
    // A pipe or device could block for good.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    QByteArray text;
    try {
        // Running out of memory on a huge file makes it Unreadable.
        text = file.readAll();
    } catch (const std::bad_alloc &) {
        return {};
    }
    // A short read, or a change in size while reading, makes the file Unreadable.
    if (text.size() != file.size())
        return {};
    Loaded loaded;
    loaded.result = Loaded::Result::Loaded;
    loaded.image = Image{Format::Bin, 0, std::move(text)};
    return loaded;
}

} // namespace firmware
