#include "programming/ui/AutoKeyFilter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>

AutoKeyFilter::AutoKeyFilter(QWidget *window, QPushButton *autoButton)
    : QObject(window), window_(window), auto_(autoButton)
{
    // Installed on the application, so keys bound for an in-place editor pass here first.
    QCoreApplication::instance()->installEventFilter(this);
}

bool AutoKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !window_ || !auto_)
        return false;
    if (static_cast<QWidget *>(watched)->window() != window_)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Escape || !auto_->isEnabled())
        return true;
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        // Taking the focus ends a start sector edit first, with its check.
        auto_->setFocus(Qt::ShortcutFocusReason);
        if (auto_->isEnabled())
            auto_->click();
        return true;
    }
    return false;
}
