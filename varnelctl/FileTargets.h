#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// A file of the command line and the sector or block it starts at: "FILE[@NUMBER]".
struct FileTarget {
    QString path;
    int start = 0;
    qint64 size = 0;
};

// Reads "FILE[@NUMBER]" arguments (the number after the last '@' of the name, 0 without one) and
// checks that each file is a regular, non-empty file. The refusal's text when one isn't.
std::optional<QString> readFileTargets(const QStringList &arguments, bool startRequired,
                                       std::vector<FileTarget> &targets);

// Checks files laid out in units of `unitBytes` (a flash's sectors, a NAND's blocks): each
// starts inside the `units`, ends inside them and after the one before it (in start order).
std::optional<QString> layoutRefusal(const std::vector<FileTarget> &targets, int64_t unitBytes, int64_t units,
                                     const char *unit);
