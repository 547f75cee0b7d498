#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// A file to program as one block of memory: raw binaries, Intel HEX and Motorola S-records
// (the addresses inside the last two place their data).
namespace firmware {

enum class Format { Bin, Hex, Srec };

// "BIN", "HEX" or "SREC".
QString formatName(Format format);

// The file dialogs' filters for these formats, offered before their other filters: the name's
// extension decides how a file is read, and any other name is a raw binary.
inline constexpr char kFileFilter[] = "Firmware files(*.bin *.hex *.ihex *.s19 *.s28 *.s37 *.srec *.mot);;"
                                      "Intel HEX(*.hex *.ihex);;"
                                      "Motorola S-record(*.s19 *.s28 *.s37 *.srec *.mot)";

// The file's bytes from its lowest address up to its highest, gaps filled with 0xFF (erased
// flash). A binary starts at address 0.
struct Image {
    Format format = Format::Bin;
    uint32_t base = 0;
    QByteArray bytes;

    uint64_t end() const { return uint64_t(base) + uint64_t(bytes.size()); }
};

// Data spread wider than this is refused rather than filled in memory.
constexpr uint64_t kMaxImageBytes = uint64_t(256) << 20;

struct Loaded {
    enum class Result { Loaded, Unreadable, Refused };
    Result result = Result::Unreadable;
    std::optional<Image> image;
    // "<file>:<line>: <why>" for a refused file.
    QString refusal;
};

// Told how far the reading has got; returning false abandons the file.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// By the name's extension only (.hex .ihex: HEX; .s19 .s28 .s37 .srec .mot: S-records, in any
// case); every other file is a raw binary, whatever its text looks like.
Format formatOfFile(const QString &path);

// Reads a regular file and builds its image; refusals call the file by its native path.
// Unreadable: not a regular file, can't be opened, or changed while it was read.
Loaded load(const QString &path);
// The same for a HEX or S-record file, reporting progress; nothing when progress abandoned it.
std::optional<Loaded> loadRecordFile(const QString &path, Format format, const Progress &progress);
// Builds the image of a text held in memory; `name` is what refusals call it.
Loaded parse(QByteArrayView text, Format format, const QString &name);

} // namespace firmware
