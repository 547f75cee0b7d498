#pragma once

class QWidget;

// Ends the program on SIGTERM, SIGINT or SIGHUP as the close box would, without asking: the modal
// windows above `mainWindow` are dismissed from the top down, each in turn (a window closing stops
// the operation it runs and saves what it keeps), then `mainWindow` itself is closed.
void endOnTerminationSignal(QWidget &mainWindow);
