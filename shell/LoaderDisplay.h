#pragma once

#include <QString>

// The main window's status line 1007, byte counter 1009 and progress bar 1008.
class LoaderDisplay {
public:
    virtual ~LoaderDisplay() = default;
    virtual void setStatus(const QString &text) = 0;
    // Line 1009: "<phase>: <bytes>/<size>[byte]", phase "Write" or "Verify".
    virtual void setCounter(const char *phase, int bytes, int size) = 0;
    virtual void setProgressRange(int maximum) = 0; // 0 to maximum, position 0
    virtual void setProgress(int position) = 0;
};
