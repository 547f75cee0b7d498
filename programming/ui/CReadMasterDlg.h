#pragma once

#include "link/Packets.h"
#include "session/Session.h"
#include "platform/WindowSeams.h"

#include <QByteArray>
#include <QDialog>
#include <QPointer>

#include <functional>

class GuiBridge;
class HexView;
class MaskedField;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TextProgressBar;
struct RunContext;

// Reads a range of the MASTER chip into the left view, saves it, loads a file into the right
// view and compares the two byte by byte. The read runs on the download window's worker.
class CReadMasterDlg : public QDialog {
    Q_OBJECT
public:
    // Runs `work` on the download window's worker thread; the gate is entered before.
    using StartWorker = std::function<void(OperationGate::Ticket ticket, std::function<void()> work)>;

    CReadMasterDlg(Session &session, WindowSeams seams, RunContext &run, GuiBridge &bridge, StartWorker startWorker,
                   QWidget *parent = nullptr);

    bool isReading() const { return reading_; }
    // Refused while a read runs: the worker still writes to this dialog when it ends.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    void prepareOpening();
    void readRun();
    void readEnded(ExchangeResult code);
    void saveAs();
    void clearData();
    void compareOpen();
    void compareRun();
    void copySelection(HexView *view);
    void setButtons(bool readRun, bool saveAs, bool clear, bool compareRun, bool compareOpen);

    Session &session_;
    WindowSeams seams_;
    RunContext &run_;
    GuiBridge &bridge_;
    StartWorker startWorker_;

    MaskedField *startField_ = nullptr;
    MaskedField *lengthField_ = nullptr;
    QPushButton *readRun_ = nullptr;
    QGroupBox *progressGroup_ = nullptr;
    TextProgressBar *progress_ = nullptr;
    QPushButton *clear_ = nullptr;
    QLineEdit *savedName_ = nullptr;
    QPushButton *saveAs_ = nullptr;
    QLineEdit *compareName_ = nullptr;
    QPushButton *compareOpen_ = nullptr;
    HexView *left_ = nullptr;
    HexView *right_ = nullptr;
    QPushButton *compareRun_ = nullptr;

    // The views share these arrays; they are replaced, never written, while shown.
    QByteArray readData_;
    QByteArray compareData_;
    // The worker's destination, untouched here until the read has ended.
    QByteArray incoming_;
    bool reading_ = false;
    bool readPresent_ = false;
    bool compareLoaded_ = false;
};
