/*
 * Implements the Prompter interface with modal Qt dialogs over the stored window. show maps the
 * icon and button set onto a QMessageBox and its result back onto an Answer. choose offers a fixed
 * list in a QInputDialog and reports the picked index.
 */
#include "kit/MessageBoxPrompter.h"

#include <QInputDialog>
#include <QMessageBox>

Prompter::Answer MessageBoxPrompter::show(const QString &text, const QString &caption, Buttons buttons, Icon icon)
{
    QMessageBox box(parent_);
    box.setWindowTitle(caption);
    // Windows-style line breaks become plain newlines before the text is shown.
    box.setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    switch (icon) {
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::None: break;
    }
    switch (buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    // The first button is the default one, as in the original's boxes: Enter answers Yes or OK.
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    // Any other result, the OK button included, maps to Ok; a YesNo box closed some other way
    // counts as No.
    default: return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
    }
}

std::optional<int> MessageBoxPrompter::choose(const QString &text, const QString &caption, const QStringList &choices)
{
    bool picked = false;
    const QString choice = QInputDialog::getItem(parent_, caption, text, choices, 0, false, &picked);
    // With repeated entries the first matching index is reported.
    const int index = int(choices.indexOf(choice));
    // Cancelling or an empty list gives no index.
    return picked && index >= 0 ? std::optional(index) : std::nullopt;
}
