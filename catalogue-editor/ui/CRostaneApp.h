#pragma once

#include <QApplication>

// The editor program: runs the editor dialog, then hands back to the main program.
class CRostaneApp : public QApplication {
public:
    CRostaneApp(int &argc, char **argv);
    int run();
};
