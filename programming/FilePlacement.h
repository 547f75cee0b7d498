#pragma once

#include "programming/DownloadFile.h"
#include "programming/FlashGeometry.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// Where a download file's bytes lie in a memory of equal units: a chip's flash sectors, a NAND's
// blocks.
struct FilePlace {
    int64_t start = 0;   // the unit its first byte lies in
    uint64_t offset = 0; // where its first byte lies in that unit
    uint64_t size = 0;   // its bytes
    uint64_t unitBytes = 0;
    // A HEX or S-record file sits where its data say; any other file where it is told to.
    bool placedByFile = false;

    // A file given its start unit (a binary's sector, a NAND block): from that unit's start.
    static FilePlace atUnit(int64_t unit, uint64_t size, uint64_t unitBytes);
    // A HEX or S-record file: from its lowest address, in the unit holding it.
    static FilePlace atAddress(uint64_t address, uint64_t size, uint64_t unitBytes);

    uint64_t address() const { return uint64_t(start) * unitBytes + offset; }
    uint64_t end() const { return address() + size; }
    // Its size counted from its first unit's start: what it takes of the units it lies in.
    uint64_t span() const { return offset + size; }
    // The units its bytes lie in, all erased for it, and the first one after them.
    int64_t unitCount() const;
    int64_t nextFree() const { return start + unitCount(); }
};

// Where a HEX or S-record file, read, lies on `flash`: the download list shows its first sector.
FilePlace recordFilePlace(const DownloadFile &file, const FlashGeometry &flash);

// Why a layout refuses a file.
struct LayoutFault {
    enum class Kind {
        StartPastLast,     // its given start is not one of the units
        StartInsideBefore, // it starts in a unit the file before it takes
        RunsPastEnd,       // its bytes run past the end of the memory
    };
    Kind kind = Kind::StartPastLast;
    FilePlace file;
    int number = 0;        // the file's place in start order, from 1
    int64_t firstFree = 0; // the first unit after the file before it
    int64_t lastUnit = 0;
    uint64_t totalBytes = 0;

    // A command line's refusal, the units named by `unit` ("sector", "block").
    QString lineText(const QString &path, const QString &unit) const;
    // The download run's refusal: the operator's message and the log's lines.
    QString message(const QString &path) const;
    QByteArray logText(const QString &path) const;
};

// Files laid one after another, in start order, into `units` units of `unitBytes`, `totalBytes`
// in all (a flash may hold more than its whole sectors).
class FileLayout {
public:
    FileLayout(uint64_t unitBytes, int64_t units, uint64_t totalBytes);
    // A chip's flash, in sectors.
    static FileLayout of(const FlashGeometry &flash);
    // A memory of whole units only (a NAND's blocks).
    static FileLayout ofUnits(uint64_t unitBytes, int64_t units);

    // Checked as soon as the start is known, before the file is read: a start the operator gave
    // must be one of the units, and every file must start after the one before it.
    std::optional<LayoutFault> checkStart(const FilePlace &file) const;
    // Checked once the file's bytes are known: they must end inside the memory.
    std::optional<LayoutFault> checkEnd(const FilePlace &file) const;
    // The file is laid: the next one starts after it.
    void add(const FilePlace &file);

    // Every check for files in any order, taken in start order (equal starts keep theirs); the
    // first refusal's file is `files[index]`.
    struct Refusal {
        size_t index = 0;
        LayoutFault fault;
    };
    std::optional<Refusal> check(const std::vector<FilePlace> &files);

private:
    LayoutFault fault(LayoutFault::Kind kind, const FilePlace &file) const;

    uint64_t unitBytes_;
    int64_t units_;
    uint64_t totalBytes_;
    int64_t firstFree_ = 0;
    int laid_ = 0;
};
