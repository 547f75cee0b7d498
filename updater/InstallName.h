#pragma once

#include <QString>

#include <optional>

// The path, relative to the program folder and with "/" separators, that a description's
// `name` installs to; empty when the name could leave the program folder (absolute, a drive,
// a ".." part) or names no file.
std::optional<QString> installName(const QString &name);
