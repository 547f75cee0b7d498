#pragma once

#include "platform/Prompter.h"

#include <QPointer>
#include <QWidget>

// The application's Prompter: a QMessageBox over the window it was given.
class MessageBoxPrompter : public Prompter {
public:
    explicit MessageBoxPrompter(QWidget *parent = nullptr) : parent_(parent) {}
    void setParent(QWidget *parent) { parent_ = parent; }
    Answer show(const QString &text, const QString &caption, Buttons buttons, Icon icon) override;
    std::optional<int> choose(const QString &text, const QString &caption, const QStringList &choices) override;

private:
    QPointer<QWidget> parent_;
};
