#pragma once

#include "shell/BoxIdentification.h"
#include "platform/GuiBridge.h"
#include "shell/ui/MainWindowDisplay.h"
#include "shell/ImageSelection.h"
#include "jobs/OpenedJob.h"
#include "platform/ProgramPaths.h"
#include "platform/WindowSeams.h"
#include "session/Session.h"
#include "platform/WorkerThread.h"

#include <QDialog>

#include <memory>
#include <optional>

class CDownWindow;
class FileChooser;
class Prompter;
class QComboBox;
class QProgressBar;
class QPushButton;
class ResultLabel;

// The main window (dialog 102): the hub that owns the session and the device windows for the
// whole run of the program.
class CVarnelDlg : public QDialog {
    Q_OBJECT
public:
    struct Services {
        ProgramPaths paths;
        Prompter &prompter;
        FileChooser &files;
        QString driverOverride; // a driver library to load instead of the program folder's
        QString recordsFolder;  // where the operations' records go
    };

    explicit CVarnelDlg(Services services, QWidget *parent = nullptr);
    ~CVarnelDlg() override;

    // The start-up steps. False when the window must end as cancelled (no driver).
    bool initialise();

    Session &session() { return session_; }
    const BoxIdentity &boxIdentity() const { return box_; }
    // True while a device operation runs: Enter and Space are then ignored.
    bool busy() const { return session_.gate.isBusy(); }
    // Opens the job file: selects its image and, as RUN does, opens the download window locked
    // to it. A refused job is told and nothing opens.
    void openJobFile(const QString &path);

    static constexpr const char *kDriverFailure = " 파일 로딩 실패!";

    // Where MainWindowDisplay's updates arrive, on the GUI thread.
    void showFirstLine(const QString &text);
    void showSecondLine(const QString &text);
    void showCounter(const QString &text);
    void showProgressRange(int maximum);
    void showProgress(int position);

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void buildMenu();
    void loadAccelerators();
    void restorePosition();
    void savePosition();
    void showAbout();
    void showCurrentDeviceInformation();
    void endCancelled();
    void handleSelection();
    void run();
    void startFirmwareLoading(OperationGate::Ticket ticket);
    void setLoading(bool loading);
    // FirmwareLoaded: opens the device window that fits the current device, modally.
    void openDeviceWindow();
    void chooseJobFile();
    // Back to free use: the operator's own image selected again.
    void leaveJob();
    ImageContext imageContext();

    Services services_;
    Session session_;
    WindowSeams seams_;
    GuiBridge bridge_;
    WorkerThread worker_{bridge_};
    MainWindowDisplay display_{bridge_, *this};
    SelectionState selection_;
    BoxIdentity box_;
    // RUN's, while its worker asks the box.
    OperationGate::Ticket askingTicket_;
    std::unique_ptr<CDownWindow> downloadWindow_;
    std::unique_ptr<QDialog> nandWindow_;
    // The job being run, from its opening until its download window closes.
    std::optional<OpenedJob> job_;
    int selectionBeforeJob_ = -1;
    bool acceleratorsLoaded_ = false;
    bool leaving_ = false;

    QComboBox *imageCombo_ = nullptr;
    QPushButton *runButton_ = nullptr;
    ResultLabel *line1_ = nullptr;
    ResultLabel *line2_ = nullptr;
    ResultLabel *counter_ = nullptr;
    QProgressBar *progress_ = nullptr;
};
