#pragma once

#include <QByteArrayView>
#include <QFileDevice>
#include <QString>

#include <optional>

class QSaveFile;

// A file replaced by renaming a new one over it survives a power loss only once the rename is on
// disk too, which syncing the folder that holds it makes sure of.
namespace durable {

// Commits the file (written, synced, renamed over its target), then syncs its folder. False when
// either fails.
bool commit(QSaveFile &file);

enum class WriteResult { Written, CreateFailed, WriteFailed };

// Replaces `path` with `bytes`, whole or not at all: they are written to a new file beside it,
// which is committed over it. With `permissions`, the new file gets them. On failure the old file
// is left as it was.
WriteResult replaceWhole(const QString &path, QByteArrayView bytes,
                         std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// Syncs the folder that holds `path`. A file system that can't sync folders counts as done.
bool syncFolderOf(const QString &path);

} // namespace durable
