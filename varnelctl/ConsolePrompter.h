#pragma once

#include "platform/Prompter.h"
#include "varnelctl/ProgressPrinter.h"

#include <QStringList>

#include <mutex>

// Message boxes of the engines on standard error, whole, one line each: in English, with the text
// as shown beside it when that differs. Questions get the answer the command line chose. Called
// from the worker as well as the main thread.
class ConsolePrompter : public Prompter {
public:
    // Lines go out through `out`, which ends a drawn progress bar's line first.
    explicit ConsolePrompter(ProgressPrinter &out) : out_(out) {}

    Answer show(const QString &text, const QString &caption, Buttons buttons, Icon icon) override;

    void setAnswer(Answer answer);
    void setEchoed(bool echoed);
    // What was shown since the last clear, in order.
    QStringList messages() const;
    int questionsAsked() const;
    // True once a box told that the link could not be opened, written or read.
    bool linkFailed() const;
    void clear();

private:
    mutable std::mutex mutex_;
    ProgressPrinter &out_;
    Answer answer_ = Answer::No;
    bool echoed_ = true;
    QStringList messages_;
    int questions_ = 0;
    bool linkFailed_ = false;
};
