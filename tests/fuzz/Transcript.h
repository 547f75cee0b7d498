#pragma once

#include "tests/fuzz/FuzzSupport.h"
#include "link/MessageLog.h"
#include "platform/Prompter.h"

#include <QFile>

#include <algorithm>

// What one run showed and wrote, as one text, so that two runs can be compared byte for byte.
struct Transcript {
    QByteArray text;

    void add(const QString &line)
    {
        text += line.toUtf8();
        text += '\n';
    }
};

// Two runs of one input with different bytes behind every reply must not differ: where they do,
// something read a byte that did not arrive. Shows where, then fails.
inline void checkSameRuns(const QByteArray &first, const QByteArray &second)
{
    if (first == second)
        return;
    qsizetype at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at])
        ++at;
    const qsizetype from = std::max<qsizetype>(0, at - 300);
    std::fprintf(stderr, "runs differ at byte %lld\n--- first run:\n%s\n--- second run:\n%s\n",
                 static_cast<long long>(at), first.mid(from, 400).constData(), second.mid(from, 400).constData());
    FUZZ_CHECK(first == second);
}

// Answers every box with OK and every question with Yes, and writes each into the transcript.
class TranscriptPrompter : public Prompter {
public:
    explicit TranscriptPrompter(Transcript &transcript) : transcript_(transcript) {}

    Answer show(const QString &text, const QString &caption, Buttons buttons, Icon) override
    {
        transcript_.add(QStringLiteral("box [%1] %2").arg(caption, text));
        return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
    }

private:
    Transcript &transcript_;
};

// The log of one run, in the fuzz folder.
class RunLog {
public:
    RunLog() : path_(fuzzFolder().filePath(QStringLiteral("run Log.txt"))) { log.open(path_); }

    // Everything logged, once the run is over.
    QByteArray text()
    {
        log.close();
        QFile file(path_);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    MessageLog log;

private:
    QString path_;
};
