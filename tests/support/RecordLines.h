#pragma once

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

// The run records kept in `folder`, oldest first; a line that doesn't parse gives an empty object.
inline QList<QJsonObject> recordsIn(const QString &folder)
{
    QList<QJsonObject> records;
    const QDir dir(folder);
    for (const QString &day : dir.entryList({QStringLiteral("*.jsonl")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(day));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : file.readAll().split('\n'))
            if (!line.isEmpty())
                records << QJsonDocument::fromJson(line).object();
    }
    return records;
}
