#pragma once

#include <QByteArray>
#include <QString>

enum class ReadSaveResult { Saved, NoData, CreateFailed, WriteFailed };

// Writes the read data to `path`, replacing it. The bytes go to a temporary file beside it that
// is renamed over the target only when complete, so a failed save never leaves half a file.
ReadSaveResult saveReadData(const QString &path, const QByteArray &data);

enum class CompareLoadResult { Loaded, OpenFailed, NotRegular, ReadFailed };

// The largest compare file taken into memory, far above any chip's flash.
constexpr qint64 kMaxCompareBytes = qint64(1) << 30;

// Reads the whole file into `data`. A file that can't be held in memory or that delivers fewer
// bytes than its size is a read failure, and `data` is left as it was. A pipe or device could
// block for good, so only regular files are read.
CompareLoadResult loadCompareFile(const QString &path, QByteArray &data);
