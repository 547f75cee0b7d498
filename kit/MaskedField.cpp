/*
 * Maps a fixed-layout field onto QLineEdit's input mask. setMask builds a Qt mask whose prompt
 * positions are optional and whose literals are escaped, then fills in the defaults. It stores the
 * template and prompt character, which promptText and setPromptText use to convert between the
 * full shown text and only the prompt-position characters. setMask must run first, since before it
 * there are no prompt positions.
 */
#include "kit/MaskedField.h"

#include <limits>

// Lets mask, default text and shown text be shorter than the template; missing positions take the
// fallback.
static QChar charAt(const QString &text, qsizetype i, QChar fallback)
{
    return i < text.size() ? text[i] : fallback;
}

MaskedField::MaskedField(QWidget *parent) : QLineEdit(parent)
{
    setAccessibleName(tr("Field"));
}

static QChar maskCharacter(QChar kind)
{
    switch (kind.unicode()) {
    case u'9':
    case u'0':
    case u'#': return u'0';
    case u'H':
    case u'h': return u'h';
    default: return u'x';
    }
}

void MaskedField::setMask(const QString &mask, const QString &literalTemplate, const QString &defaultText, QChar prompt)
{
    template_ = literalTemplate;
    prompt_ = prompt;
    // Qt's input mask: optional characters in the prompt positions, every literal escaped.
    QString inputMask;
    for (qsizetype i = 0; i < template_.size(); ++i) {
        // Template position i takes mask kind i, so the mask is indexed like the template; past
        // the mask's end a position accepts any character.
        if (template_[i] == prompt_)
            inputMask += maskCharacter(charAt(mask, i, u'x'));
        else
            inputMask += u'\\' + QString(template_[i]);
    }
    // The part after ';' makes Qt show the prompt character in empty positions.
    inputMask += u';' + QString(prompt_);
    setInputMask(inputMask);
    QString defaults;
    for (qsizetype i = 0; i < template_.size(); ++i) {
        // defaultText is indexed by template position, unlike setPromptText's argument, which
        // holds only prompt-position characters.
        if (template_[i] == prompt_)
            defaults += charAt(defaultText, i, prompt_);
    }
    setPromptText(defaults);
}

QString MaskedField::promptText() const
{
    const QString shown = displayText();
    QString chars;
    for (qsizetype i = 0; i < template_.size(); ++i) {
        if (template_[i] == prompt_)
            chars += charAt(shown, i, prompt_);
    }
    return chars;
}

void MaskedField::setPromptText(const QString &chars)
{
    QString full;
    qsizetype next = 0;
    for (qsizetype i = 0; i < template_.size(); ++i) {
        // e.g. template "__:__" with chars "1" gives "1_:__".
        if (template_[i] == prompt_)
            full += next < chars.size() ? chars[next++] : prompt_;
        else
            full += template_[i];
    }
    setText(full);
}

static int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'z')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'Z')
        return u - u'A' + 10;
    return 36;
}

quint64 MaskedField::promptNumber(int base) const
{
    quint64 value = 0;
    for (QChar c : promptText()) {
        const int digit = digitValue(c);
        // digitValue gives 36 for anything that is not a letter or digit, so an empty position
        // ends the number; e.g. "4F_" in base 16 gives 79.
        if (digit >= base)
            break;
        // Saturates before value*base+digit could wrap past the largest quint64.
        if (value > (std::numeric_limits<quint64>::max() - quint64(digit)) / quint64(base))
            return std::numeric_limits<quint64>::max();
        value = value * quint64(base) + quint64(digit);
    }
    return value;
}
