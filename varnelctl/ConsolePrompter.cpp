/*
 * Answers the engines' message boxes on the console. Each text is recorded, questions are counted
 * and given the preset answer, and known link-failure texts set a flag. With echoing on, one line
 * per message goes out through the progress printer. One mutex guards all of this, because both
 * the worker and the main thread call in.
 */
#include "varnelctl/ConsolePrompter.h"

#include "platform/EnglishText.h"

#include <QRegularExpression>

namespace {
// Only these exact texts count as a failed open, write or read of the link; any other wording
// leaves linkFailed unset.
bool isLinkFailure(const QString &text)
{
    return text == QLatin1String("Morwell USB Driver can't be Open!") || text == QLatin1String("WriteUSB Error!")
           || text == QLatin1String("ReadUSB Error!");
}

// A message as one line: "caption: English (as shown)", or as shown when that is English already.
QString consoleLine(const QString &text, const QString &caption)
{
    // Each run of line breaks, with the whitespace around it, becomes one space, so "a\r\n  b"
    // prints as "a b".
    static const QRegularExpression lineBreaks(QStringLiteral("\\s*[\r\n]+\\s*"));
    const QString shown = text.trimmed().replace(lineBreaks, QStringLiteral(" "));
    const QString english = englishtext::of(text);
    QString line = englishtext::of(caption) + QStringLiteral(": ");
    // The shown text is printed alone only when its English rendering equals it; otherwise the
    // English comes first and the shown text follows in brackets.
    return english == text ? line + shown : line + english + QStringLiteral(" (") + shown + QLatin1Char(')');
}
} // namespace

Prompter::Answer ConsolePrompter::show(const QString &text, const QString &caption, Buttons buttons, Icon)
{
    std::lock_guard lock(mutex_);
    // Anything but a bare OK button counts as a question and gets answer_; an OK-only box always
    // returns Ok.
    const bool question = buttons != Buttons::Ok;
    const Answer answer = question ? answer_ : Answer::Ok;
    messages_ << text;
    questions_ += question ? 1 : 0;
    // The flag is sticky: only clear() resets it.
    linkFailed_ = linkFailed_ || isLinkFailure(text);
    if (echoed_) {
        QString line = consoleLine(text, caption);
        if (question)
            line += answer == Answer::No ? QStringLiteral(" [No]") : QStringLiteral(" [Yes]");
        out_.printLine(line.toUtf8());
    }
    return answer;
}

void ConsolePrompter::setAnswer(Answer answer)
{
    std::lock_guard lock(mutex_);
    answer_ = answer;
}

void ConsolePrompter::setEchoed(bool echoed)
{
    std::lock_guard lock(mutex_);
    echoed_ = echoed;
}

QStringList ConsolePrompter::messages() const
{
    std::lock_guard lock(mutex_);
    return messages_;
}

int ConsolePrompter::questionsAsked() const
{
    std::lock_guard lock(mutex_);
    return questions_;
}

bool ConsolePrompter::linkFailed() const
{
    std::lock_guard lock(mutex_);
    return linkFailed_;
}

void ConsolePrompter::clear()
{
    std::lock_guard lock(mutex_);
    messages_.clear();
    questions_ = 0;
    linkFailed_ = false;
}
