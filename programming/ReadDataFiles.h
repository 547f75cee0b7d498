#pragma once

#include <QByteArray>
#include <QString>

enum class CompareLoadResult { Loaded, OpenFailed, NotRegular, ReadFailed, Refused };

// The largest compare file taken into memory, far above any chip's flash.
constexpr qint64 kMaxCompareBytes = qint64(1) << 30;

// Reads the whole file into `data`. A file that can't be held in memory or that delivers fewer
// bytes than its size is a read failure, and `data` is left as it was. A pipe or device could
// block for good, so only regular files are read. A HEX or S-record file gives its image, from
// its lowest address with the gaps filled; one that is refused names why in `refusal`.
CompareLoadResult loadCompareFile(const QString &path, QByteArray &data, QString &refusal);
