#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Data blocks carried inside a program file (the catalogue, the embedded programs), found by
// type, id and language. They live in the ELF section ".varnel.blocks", which strip keeps; a file
// that is no ELF64 little-endian program has none (see ProgramBlocks.cpp).
namespace ProgramBlocks {
constexpr uint32_t kRcData = 10;      // raw-data type
constexpr uint32_t kKorean = 1042;    // language of every block
constexpr uint32_t kDevVer = 147;     // IDR_DEV_VER, the device catalogue
constexpr uint32_t kDevUpdate = 149;  // IDR_DEV_UPDATE, the Rostane program
constexpr uint32_t kAutoUpdate = 158; // IDR_AUTO_UPDATE, the Freshet program

enum class Error { None, CannotOpen, NotFound, Damaged };
struct ReadResult {
    QByteArray data;
    Error error = Error::None;
};

// Reads one block from the program file on disk: NotFound when the file has no such block (or is
// no ELF64 program), Damaged when its headers or block table do not hold together.
ReadResult read(const QString &programFile, uint32_t id, uint32_t type = kRcData, uint32_t language = kKorean);

// Replaces (or adds) one block: writes the whole new file beside the old one and renames it over
// it (permissions kept; the program's segments and other sections unchanged, the block section and
// the section header table rewritten at the file's end, the section added when missing). False
// and a reason on failure (a damaged file, a file that is no ELF64 program); the old file is
// untouched.
bool replace(const QString &programFile, uint32_t id, const QByteArray &data, QString *why = nullptr,
             uint32_t type = kRcData, uint32_t language = kKorean);
} // namespace ProgramBlocks
