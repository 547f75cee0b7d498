#pragma once

#include <QLabel>
#include <QStringList>

#include <optional>

// A label that shows a result the operator reads: a status, a count, a step. Screen readers
// take its text as its name, so they read the result, and its caption as its description.
// It keeps room for the widest of the texts it is told to expect, so none of them is cut off
// nor makes the window jump when it appears; a longer text widens the label.
class ResultLabel : public QLabel {
    Q_OBJECT
public:
    ResultLabel(const QString &text, const QString &caption, QWidget *parent = nullptr);

    void reserveRoomFor(const QStringList &texts);
    // One text per digit of `digits`, each '#' of `pattern` replaced by that digit: room for a
    // number of that many digits, whatever they are.
    static QStringList everyDigit(const QString &pattern, QStringView digits = u"0123456789");

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    int reservedWidth() const;

    QStringList reserved_;
    mutable std::optional<int> widestReserved_;
};
