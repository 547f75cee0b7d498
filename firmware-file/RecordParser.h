#pragma once

#include "firmware-file/DownloadImage.h"
#include "firmware-file/LineReader.h"

#include <optional>

namespace firmware {

// Takes a record file's data in file order.
class DataSink {
public:
    // Given at least one byte. False, with `why` set, refuses the record that brought the bytes.
    virtual bool add(uint32_t address, const uint8_t *bytes, int count, QString &why) = 0;

protected:
    ~DataSink() = default;
};

// Why a file was refused: the line, or 0 for the file as a whole, and the reason.
struct RecordRefusal {
    int line = 0;
    QString why;
};

// Reads Intel HEX or Motorola S-record lines, checking every record and its checksum, and hands
// each data record's bytes to `sink`. The file must close with its end record, or for S-records
// with a record count that matches every data record, so that a file cut short is refused rather
// than programmed in part. Nothing when the file is sound; when the lines stop because reading
// failed or was abandoned, the answer means nothing.
std::optional<RecordRefusal> readRecords(LineReader &lines, Format format, DataSink &sink);

} // namespace firmware
