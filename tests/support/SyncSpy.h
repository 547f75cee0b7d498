#pragma once

#include <QStringList>

// A test program that links this has its own fsync in front of the C library's: it notes the path
// of every file and folder synced and, when asked, fails folders' syncs as a file system may.
namespace syncSpy {
// What was synced since the last clear, in order.
QStringList &synced();
// From now on a folder's sync fails with EIO, or no longer.
void failFolderSyncs(bool fail);
} // namespace syncSpy
