#include "kit/EndOnSignal.h"

#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace {
// A window may refuse to close until its work ends (a master read); it is asked again.
constexpr int kRetryMs = 50;
} // namespace

EndOnSignal::EndOnSignal(QObject *parent) : QObject(parent)
{
    auto *termination = new TerminationSignals(this);
    closer_.setInterval(kRetryMs);
    connect(&closer_, &QTimer::timeout, this, &EndOnSignal::closeNext);
    connect(termination, &TerminationSignals::received, this, [this] {
        if (!closer_.isActive())
            closer_.start();
    });
}

void EndOnSignal::setMainWindow(QWidget &mainWindow)
{
    mainWindow_ = &mainWindow;
}

void EndOnSignal::closeNext()
{
    // Each close returns to the event loop first, so a nested modal loop can unwind.
    QWidget *top = QApplication::activeModalWidget();
    if (top && top != mainWindow_) {
        // Rejected rather than closed: a window asks before its close box stops a run, but
        // a rejected one (and a rejected question) gives way without an answer.
        if (auto *dialog = qobject_cast<QDialog *>(top))
            dialog->reject();
        else
            top->close();
        return;
    }
    // Start-up goes on until the main window shows; its next boxes are dismissed meanwhile.
    if (!mainWindow_ || !mainWindow_->isVisible())
        return;
    closer_.stop();
    mainWindow_->close();
}

void endOnTerminationSignal(QWidget &mainWindow)
{
    (new EndOnSignal(&mainWindow))->setMainWindow(mainWindow);
}
