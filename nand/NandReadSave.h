#pragma once

#include <QString>

#include <cstdint>

enum class NandSaveResult { Saved, NoData, CreateFailed, WriteFailed };

// Writes the read blocks to `path`, replacing it. The bytes go to a temporary file beside it
// that is renamed over the target only when complete, so a failed save never leaves half a file.
NandSaveResult saveNandReadData(const QString &path, const uint8_t *data, int64_t size);
