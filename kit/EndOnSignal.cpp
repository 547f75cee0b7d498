#include "kit/EndOnSignal.h"

#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {
// A window may refuse to close until its work ends (a master read); it is asked again.
constexpr int kRetryMs = 50;
} // namespace

void endOnTerminationSignal(QWidget &mainWindow)
{
    auto *termination = new TerminationSignals(&mainWindow);
    auto *closer = new QTimer(&mainWindow);
    closer->setInterval(kRetryMs);
    QObject::connect(closer, &QTimer::timeout, &mainWindow, [&mainWindow, closer] {
        // Each close returns to the event loop first, so a nested modal loop can unwind.
        QWidget *top = QApplication::activeModalWidget();
        if (top && top != &mainWindow) {
            // Rejected rather than closed: a window asks before its close box stops a run, but
            // a rejected one (and a rejected question) gives way without an answer.
            if (auto *dialog = qobject_cast<QDialog *>(top))
                dialog->reject();
            else
                top->close();
            return;
        }
        closer->stop();
        mainWindow.close();
    });
    QObject::connect(termination, &TerminationSignals::received, closer, [closer] {
        if (!closer->isActive())
            closer->start();
    });
}
