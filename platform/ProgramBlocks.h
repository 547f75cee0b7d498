#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Data blocks carried inside a program file (the catalogue, the embedded programs), found by
// type, id and language.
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

// Reads one block from the program file on disk.
ReadResult read(const QString &programFile, uint32_t id, uint32_t type = kRcData, uint32_t language = kKorean);

// Replaces (or adds) one block: writes the whole new file beside the old one and renames it over
// it (permissions kept, every other byte unchanged). False and a reason on failure; the old file
// is untouched.
bool replace(const QString &programFile, uint32_t id, const QByteArray &data, QString *why = nullptr,
             uint32_t type = kRcData, uint32_t language = kKorean);
} // namespace ProgramBlocks
