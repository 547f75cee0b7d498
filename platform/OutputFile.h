#pragma once

#include <QString>

#include <optional>

// Output files (read data, exported tables) are written by putting a new file in place of the one
// at their path. Only a regular file may be replaced so: a folder, named pipe, socket or device
// found there belongs to someone else and stays as it is.
namespace outputfile {

// Why `path` can't take an output file, naming the path and what it is; nothing when no file is
// there yet or it is a regular file (a link counts as what it leads to).
std::optional<QString> refusal(const QString &path);

} // namespace outputfile
