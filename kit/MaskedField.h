#pragma once

#include <QLineEdit>

// A line edit with fixed literal characters and prompt positions to type into.
// The mask gives the kind of each prompt position: '9', '0' or '#' a decimal digit, 'H' a
// hexadecimal digit, anything else any character. The literal template shows the field with
// every prompt position empty: its prompt characters mark the prompt positions, its other
// characters are the literals.
class MaskedField : public QLineEdit {
    Q_OBJECT
public:
    explicit MaskedField(QWidget *parent = nullptr);

    void setMask(const QString &mask, const QString &literalTemplate, const QString &defaultText, QChar prompt = u'_');
    // The characters in the prompt positions, in order; an empty position gives the prompt character.
    QString promptText() const;
    // Fills the prompt positions from the start of the text; positions beyond it are left empty.
    void setPromptText(const QString &chars);
    // The number written from the first prompt position on, up to the first position that is not
    // a digit of the base; 0 when the first position is not one. Saturates instead of overflowing.
    quint64 promptNumber(int base) const;

private:
    QString template_;
    QChar prompt_ = u'_';
};
