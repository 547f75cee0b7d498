#pragma once

class QWidget;

// Ends the program on SIGTERM, SIGINT or SIGHUP as the close box would: the modal windows above
// `mainWindow` are closed from the top down, each in turn (a window closing stops the operation
// it runs and saves what it keeps), then `mainWindow` itself.
void endOnTerminationSignal(QWidget &mainWindow);
