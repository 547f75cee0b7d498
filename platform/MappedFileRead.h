#pragma once

#include <QString>

#include <cstddef>

// Reads a regular file through a memory mapping, a window at a time, with no copy. A mapped file
// that someone shortens meanwhile raises SIGBUS on the vanished pages; here that ends the read
// as Failed instead of ending the program.
namespace mappedfile {

enum class Result {
    Done,    // every byte was handed over
    Stopped, // the reader asked to stop
    Failed   // not a regular file, unreadable, or shortened while read
};

// Gets each window in file order; returns false to stop. It runs under the SIGBUS guard, so it
// must own nothing that needs destroying (a fault leaves it with a jump).
using Reader = bool (*)(const unsigned char *bytes, size_t size, qint64 done, qint64 total, void *context);

// Windows are at most `window` bytes.
Result read(const QString &path, Reader reader, void *context, qint64 window = qint64(16) << 20);

} // namespace mappedfile
