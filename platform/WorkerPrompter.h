#pragma once

#include "platform/GuiBridge.h"
#include "platform/Prompter.h"

// A Prompter for worker threads: the box is shown by the GUI thread's prompter while the worker
// waits. After a stop nothing is shown and questions answer No.
class WorkerPrompter : public Prompter {
public:
    WorkerPrompter(GuiBridge &bridge, Prompter &gui) : bridge_(bridge), gui_(gui) {}

    Answer show(const QString &text, const QString &caption, Buttons buttons, Icon icon) override
    {
        Prompter *gui = &gui_;
        return bridge_.call<Answer>(
            [gui, text, caption, buttons, icon] { return gui->show(text, caption, buttons, icon); },
            buttons == Buttons::Ok ? Answer::Ok : Answer::No);
    }

    std::optional<int> choose(const QString &text, const QString &caption, const QStringList &choices) override
    {
        Prompter *gui = &gui_;
        return bridge_.call<std::optional<int>>(
            [gui, text, caption, choices] { return gui->choose(text, caption, choices); }, std::nullopt);
    }

private:
    GuiBridge &bridge_;
    Prompter &gui_;
};
