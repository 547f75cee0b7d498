#pragma once

#include <QFile>
#include <QString>

#include <cstdint>

// True once process `pid` has a handler of its own for `signal` (its SigCgt mask in /proc), so a
// test knows the program is far enough into its start to answer the signal as it should.
inline bool catchesSignal(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1u;
    return false;
}
