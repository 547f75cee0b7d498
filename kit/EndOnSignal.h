#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

// Ends the program on SIGTERM, SIGINT or SIGHUP as the close box would, without asking: the modal
// windows are dismissed from the top down, each in turn (a window closing stops the operation it
// runs and saves what it keeps), then the main window is closed. Made before the program's first
// message box, it ends a start-up too: the start-up's boxes are dismissed as they show and the
// main window closes as soon as it is shown. One per process.
class EndOnSignal : public QObject {
    Q_OBJECT
public:
    explicit EndOnSignal(QObject *parent = nullptr);
    // The window whose closing ends the program; until it is set and shown, a signal only
    // dismisses the modal windows.
    void setMainWindow(QWidget &mainWindow);

private:
    void closeNext();

    QPointer<QWidget> mainWindow_;
    QTimer closer_;
};

// An EndOnSignal for a program whose main window exists from its start.
void endOnTerminationSignal(QWidget &mainWindow);
