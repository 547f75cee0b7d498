#pragma once

#include <QByteArrayView>
#include <QFileDevice>
#include <QString>

#include <optional>

class QSaveFile;

// A file replaced by renaming a new one over it survives a power loss only once the rename is on
// disk too, which syncing the folder that holds it makes sure of.
// A save whose data reached the disk has succeeded, even when its folder then couldn't be synced:
// that is a warning (qWarning, and `folderWarning` for a caller that keeps a log), never a failure.
namespace durable {

// Commits the file (written, synced, renamed over its target), then syncs its folder. False when
// the commit fails.
bool commit(QSaveFile &file, QString *folderWarning = nullptr);

enum class WriteResult { Written, CreateFailed, WriteFailed };

// Replaces `path` with `bytes`, whole or not at all: they are written to a new file beside it,
// which is committed over it. With `permissions`, the new file gets them. On failure the old file
// is left as it was.
WriteResult replaceWhole(const QString &path, QByteArrayView bytes,
                         std::optional<QFileDevice::Permissions> permissions = std::nullopt,
                         QString *folderWarning = nullptr);

// Syncs the folder that holds `path`. A file system that can't sync folders counts as done. False,
// warned of, when it fails.
bool syncFolderOf(const QString &path, QString *folderWarning = nullptr);

} // namespace durable
