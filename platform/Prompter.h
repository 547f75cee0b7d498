#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Every message box and question goes through a Prompter, so tests can script the answers.
class Prompter {
public:
    enum class Buttons { Ok, YesNo, OkCancel };
    enum class Icon { None, Information, Warning, Critical, Question };
    enum class Answer { Ok, Yes, No, Cancel };

    virtual ~Prompter() = default;
    virtual Answer show(const QString &text, const QString &caption, Buttons buttons, Icon icon) = 0;
    // The index of the choice the user picks, or none when they cancel. A front end that can't
    // ask answers none.
    virtual std::optional<int> choose(const QString &, const QString &, const QStringList &) { return std::nullopt; }

    void message(const QString &text, const QString &caption, Icon icon = Icon::None)
    {
        show(text, caption, Buttons::Ok, icon);
    }
    // A Yes/No question; every answer other than No counts as Yes.
    bool askYes(const QString &text, const QString &caption)
    {
        return show(text, caption, Buttons::YesNo, Icon::Question) != Answer::No;
    }
};
