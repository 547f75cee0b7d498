#pragma once

#include "link/MessageLog.h"

#include <QByteArray>
#include <QFile>

// What the log holds so far: flushed first, then read from its file.
inline QByteArray logText(MessageLog &log, const QString &path)
{
    log.flush();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
