#pragma once

#include <QDir>
#include <QString>

// Where a simulated box with large chips or NAND keeps its state: it saves it at every close, so
// in memory where the system has a folder there, and the disk neither slows the runs nor wears.
// Empty (the temporary folder) elsewhere.
inline QString memoryFolder()
{
    const QString shared = QStringLiteral("/dev/shm");
    return QDir(shared).exists() ? shared : QString();
}
