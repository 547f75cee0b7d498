#include "programming/ui/AutoKeyFilter.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>

AutoKeyFilter::AutoKeyFilter(QWidget *window, QPushButton *autoButton, std::function<bool()> runActive)
    : QObject(window), window_(window), auto_(autoButton), runActive_(std::move(runActive))
{
    // Installed on the application, so keys bound for an in-place editor pass here first.
    QCoreApplication::instance()->installEventFilter(this);
}

bool AutoKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !window_ || !auto_)
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (widget->window() != window_)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Escape)
        return true;
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return false;
    if (runActive_())
        return true;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        // Space presses and toggles a button by itself; Enter is made to do the same.
        if (enter)
            button->click();
        return enter || (key != Qt::Key_Space && !auto_->isEnabled());
    }
    if (!auto_->isEnabled())
        return true;
    if (enter || key == Qt::Key_Space) {
        // Taking the focus ends a start sector edit first, with its check.
        auto_->setFocus(Qt::ShortcutFocusReason);
        if (auto_->isEnabled())
            auto_->click();
        return true;
    }
    return false;
}
