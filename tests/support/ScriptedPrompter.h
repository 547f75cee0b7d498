/*
 * Stands in for the prompter in tests. Every call to show or choose is appended to shown_ so the
 * test can inspect it later. Answers come from queues the test fills beforehand with answerNext
 * and chooseNext. All state sits behind one mutex, so boxes shown from another thread and the
 * test's reads don't interleave.
 */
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
        // With no queued answer, a Yes/No box gets Yes and any other button set gets Ok.
        return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
    }

    // Records the question as shown; picks the next queued choice, else cancels.
    std::optional<int> choose(const QString &text, const QString &caption, const QStringList &choices) override
    {
        std::lock_guard lock(mutex_);
        // The choices are appended to the text, one per line, so texts() shows the question and
        // its choices as one entry; the buttons are recorded as OkCancel.
        shown_.append({text + QLatin1Char('\n') + choices.join(QLatin1Char('\n')), caption, Buttons::OkCancel});
        if (choices_.empty())
            return std::nullopt;
        const int choice = choices_.front();
        choices_.pop_front();
        return choice;
    }
    void chooseNext(int choice)
    {
        std::lock_guard lock(mutex_);
        choices_.push_back(choice);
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
    // Empties only the record of shown boxes; queued answers and choices stay for later calls.
    void clear()
    {
        std::lock_guard lock(mutex_);
        shown_.clear();
    }

private:
    // Mutable so that the const readers shown() and texts() can lock it.
    mutable std::mutex mutex_;
    QList<Shown> shown_;
    std::deque<Answer> answers_;
    std::deque<int> choices_;
};
