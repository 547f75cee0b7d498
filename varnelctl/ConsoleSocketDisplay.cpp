/*
 * Stores the engine's socket texts and file checksums under one mutex so the command can read them
 * later. Out-of-range sockets are dropped on write and read back empty.
 */
#include "varnelctl/ConsoleSocketDisplay.h"

void ConsoleSocketDisplay::setSocketText(int socket, const QString &text)
{
    std::lock_guard lock(mutex_);
    if (socket >= 0 && socket < kSocketSlots)
        texts_[size_t(socket)] = text;
}

void ConsoleSocketDisplay::setFileChecksum(int row, uint32_t checksum)
{
    std::lock_guard lock(mutex_);
    checksums_.insert(row, checksum);
}

QString ConsoleSocketDisplay::socketText(int socket) const
{
    std::lock_guard lock(mutex_);
    return socket >= 0 && socket < kSocketSlots ? texts_[size_t(socket)] : QString();
}

std::optional<uint32_t> ConsoleSocketDisplay::fileChecksum(int row) const
{
    std::lock_guard lock(mutex_);
    // A row never set gives nullopt rather than 0.
    if (!checksums_.contains(row))
        return std::nullopt;
    return checksums_.value(row);
}
