#pragma once

#include "jobs/Job.h"

#include "tests/support/RecordFiles.h"
#include "tests/support/TestFiles.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

// A job folder: an image, a binary at sector 2 and a HEX file at 0x1000, and the job naming them
// with their hashes.
struct JobFolder {
    QTemporaryDir dir;
    Job job;

    JobFolder()
    {
        job.name = QStringLiteral("Controller rev C");
        job.image = add(QStringLiteral("firmware/device.img"), patternBytes(300), std::nullopt);
        job.files.push_back(add(QStringLiteral("app.bin"), patternBytes(1500), 2));
        job.files.push_back(
            add(QStringLiteral("boot/boot.hex"), recordfiles::hexFile(0x1000, patternBytes(200)), std::nullopt));
        job.checkSum = true;
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    JobFile add(const QString &name, const QByteArray &bytes, std::optional<int> sector)
    {
        writeFile(path(name), bytes);
        return {name, sector, QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())};
    }
};
