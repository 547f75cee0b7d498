#pragma once

#include "shell/ImageContext.h"
#include "link/MessageLog.h"
#include "tests/support/ScriptedPrompter.h"
#include "shell/StatusLines.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A program folder with a Device folder, a log file and recorders for boxes and status lines.
struct RecordedStatus : StatusLines {
    QString first = "No Device selected!";
    QString second = " .....";
    void setFirstLine(const QString &text) override { first = text; }
    void setSecondLine(const QString &text) override { second = text; }
};

struct ImageFixture {
    QTemporaryDir dir;
    QString deviceFolder = dir.filePath("Device");
    QString logPath = dir.filePath("Varnel Log.txt");
    ScriptedPrompter prompter;
    MessageLog log;
    RecordedStatus status;
    ImageContext context{deviceFolder, "Varnel", prompter, log, status};

    ImageFixture()
    {
        QDir().mkpath(deviceFolder);
        log.open(logPath);
    }

    void addImage(const QString &name, const QByteArray &bytes) const
    {
        QFile f(deviceFolder + "/" + name);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }

    // Everything logged so far; the log starts empty again.
    QByteArray takeLog()
    {
        log.close();
        QFile f(logPath);
        f.open(QIODevice::ReadOnly);
        const QByteArray text = f.readAll();
        log.open(logPath);
        return text;
    }
};
