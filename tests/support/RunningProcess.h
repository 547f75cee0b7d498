#pragma once

#include <QDirIterator>
#include <QFileInfo>
#include <QString>

// The process running `program`, found by its executable; 0 when none runs it.
inline qint64 processRunning(const QString &program)
{
    const QString wanted = QFileInfo(program).canonicalFilePath();
    QDirIterator it("/proc", QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString entry = it.next();
        bool numeric = false;
        const qint64 pid = QFileInfo(entry).fileName().toLongLong(&numeric);
        if (numeric && QFileInfo(entry + "/exe").symLinkTarget() == wanted)
            return pid;
    }
    return 0;
}
