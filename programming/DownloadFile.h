#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// A file of a download as a run programs it. It is read once, at the run's start: the bytes
// checked are the bytes erased for, programmed, verified and recorded, whatever happens to the
// file on disk meanwhile.
struct DownloadFile {
    QString path;
    // A HEX or S-record file places its data by its own addresses; a binary goes to its sector.
    bool placedByFile = false;
    // The flash address of the first byte: a record file's lowest address; a binary's sector
    // start, once the run has checked its sector.
    uint32_t address = 0;
    QByteArray bytes;
    // The file's checksum: of a binary's whole content, of a record file's image from its lowest
    // address; what the list shows and what the chips report for the verified range.
    uint32_t checksum = 0;

    uint32_t size() const { return uint32_t(bytes.size()); }
    uint64_t end() const { return uint64_t(address) + uint64_t(bytes.size()); }
};

// What reading a download file gave.
struct DownloadFileRead {
    enum class Result {
        Read,
        Unreadable, // not a regular file, can't be opened or read
        Refused,    // a record file that doesn't read whole: `refusal` says where and why
        TooLarge,   // more bytes than the flash holds: `fileSize` says how many
    };
    Result result = Result::Unreadable;
    DownloadFile file;
    QString refusal;
    qint64 fileSize = 0;
};

// Reads a binary, or a HEX or S-record file placed by its addresses. A binary larger than
// `flashBytes` is not read past that.
DownloadFileRead readDownloadFile(const QString &path, uint32_t flashBytes);
// Reads a HEX or S-record file whole.
DownloadFileRead readRecordFile(const QString &path);
