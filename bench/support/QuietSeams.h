#pragma once

#include "platform/FileChooser.h"
#include "platform/Prompter.h"

// Seams for a window measured without anyone at it: every message is taken as read, no file is
// ever chosen.
class QuietPrompter : public Prompter {
public:
    Answer show(const QString &, const QString &, Buttons, Icon) override { return Answer::Ok; }
};

class NoFiles : public FileChooser {
public:
    QStringList openFiles(const QString &, const QString &, const QString &) override { return {}; }
    QString openFile(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &) override { return {}; }
};
