#pragma once

#include <QString>

class QSaveFile;

// A file replaced by renaming a new one over it survives a power loss only once the rename is on
// disk too, which syncing the folder that holds it makes sure of.
namespace durable {

// Commits the file (written, synced, renamed over its target), then syncs its folder. False when
// either fails.
bool commit(QSaveFile &file);

// Syncs the folder that holds `path`. A file system that can't sync folders counts as done.
bool syncFolderOf(const QString &path);

} // namespace durable
