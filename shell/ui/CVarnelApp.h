#pragma once

#include <QApplication>

// The application object: one instance per base name, then the main window, modally.
class CVarnelApp : public QApplication {
    Q_OBJECT
public:
    CVarnelApp(int &argc, char **argv);
    // The program's exit status: 0 after a normal end, 1 when the single-instance lock can't be
    // made or the driver could not be bound.
    int run();
};
