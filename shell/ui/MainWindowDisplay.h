#pragma once

#include "shell/LoaderDisplay.h"
#include "shell/StatusLines.h"

#include <QPointer>

#include <chrono>

class CVarnelDlg;
class GuiBridge;

// The main window as the image selection and a loading's worker see it: every update travels to
// the GUI thread through the window's bridge, in order; the byte counter and the bar, which move
// with every piece, at most every kPieceInterval.
class MainWindowDisplay : public StatusLines, public LoaderDisplay {
public:
    MainWindowDisplay(GuiBridge &bridge, CVarnelDlg &window);

    void setFirstLine(const QString &text) override;
    void setSecondLine(const QString &text) override;
    void setStatus(const QString &text) override;
    void setCounter(const char *phase, int bytes, int size) override;
    void setProgressRange(int maximum) override;
    void setProgress(int position) override;

    static constexpr std::chrono::milliseconds kPieceInterval{20};

private:
    GuiBridge &bridge_;
    QPointer<CVarnelDlg> window_;
};
