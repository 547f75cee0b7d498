#pragma once

#include "platform/Prompter.h"
#include "tests/support/QtPrinters.h"

#include <QList>
#include <QString>

#include <deque>
#include <mutex>

// Records every box and question; answers from a queue (Ok / Yes when the queue is empty).
class ScriptedPrompter : public Prompter {
public:
    struct Shown {
        QString text;
        QString caption;
        Buttons buttons;
    };

    Answer show(const QString &text, const QString &caption, Buttons buttons, Icon) override
    {
        std::lock_guard lock(mutex_);
        shown_.append({text, caption, buttons});
        if (!answers_.empty()) {
            Answer a = answers_.front();
            answers_.pop_front();
            return a;
        }
        return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
    }

    void answerNext(Answer answer)
    {
        std::lock_guard lock(mutex_);
        answers_.push_back(answer);
    }
    QList<Shown> shown() const
    {
        std::lock_guard lock(mutex_);
        return shown_;
    }
    QStringList texts() const
    {
        std::lock_guard lock(mutex_);
        QStringList out;
        for (const auto &s : shown_)
            out << s.text;
        return out;
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        shown_.clear();
    }

private:
    mutable std::mutex mutex_;
    QList<Shown> shown_;
    std::deque<Answer> answers_;
};
