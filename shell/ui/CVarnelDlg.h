#pragma once

#include "shell/BoxIdentification.h"
#include "catalogue/CurrentDevice.h"
#include "catalogue/DeviceCatalogue.h"
#include "link/Exchange.h"
#include "platform/GuiBridge.h"
#include "shell/ui/MainWindowDisplay.h"
#include "shell/ImageSelection.h"
#include "link/LinkDriver.h"
#include "link/MessageLog.h"
#include "platform/OperationGate.h"
#include "platform/ProgramPaths.h"
#include "platform/SettingsStore.h"
#include "workbench/Workbench.h"
#include "platform/WorkerThread.h"

#include <QDialog>

#include <memory>
#include <optional>

class FileChooser;
class Prompter;
class QComboBox;
class QProgressBar;
class QPushButton;
class ResultLabel;

// The main window (dialog 102): the hub that owns the driver, the log, the device data and the
// device windows for the whole run of the program.
class CVarnelDlg : public QDialog {
    Q_OBJECT
public:
    struct Services {
        ProgramPaths paths;
        Prompter &prompter;
        FileChooser &files;
        QString driverOverride; // a driver library to load instead of the program folder's
        QString recordsFolder;  // where the runs' records go; empty keeps none
    };

    explicit CVarnelDlg(Services services, QWidget *parent = nullptr);
    ~CVarnelDlg() override;

    // The start-up steps. False when the window must end as cancelled (no driver).
    bool initialise();

    MessageLog &log() { return log_; }
    OperationGate &gate() { return gate_; }
    CurrentDevice &currentDevice() { return selection_.device; }
    const BoxIdentity &boxIdentity() const { return box_; }
    const DeviceCatalogue &catalogue() const { return catalogue_; }
    Workbench &workbench() { return *workbench_; }
    // True while a device operation runs: Enter and Space are then ignored.
    bool busy() const { return gate_.isBusy(); }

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
    void startFirmwareLoading();
    void setLoading(bool loading);
    // FirmwareLoaded: opens the device window that fits the current device, modally.
    void openDeviceWindow();
    ImageContext imageContext();

    Services services_;
    // Held by the open link and by each operation; it outlives the driver that holds it.
    BoxLock boxLock_;
    LinkDriver driver_;
    MessageLog log_;
    SettingsStore settings_;
    OperationGate gate_;
    GuiBridge bridge_;
    WorkerThread worker_{bridge_};
    MainWindowDisplay display_{bridge_, *this};
    Exchange exchange_{driver_, log_};
    DeviceCatalogue catalogue_;
    SelectionState selection_;
    BoxIdentity box_;
    std::unique_ptr<Workbench> workbench_;
    std::optional<RecordKeeper> records_;
    std::unique_ptr<QDialog> downloadWindow_;
    std::unique_ptr<QDialog> nandWindow_;
    bool acceleratorsLoaded_ = false;
    bool leaving_ = false;

    QComboBox *imageCombo_ = nullptr;
    QPushButton *runButton_ = nullptr;
    ResultLabel *line1_ = nullptr;
    ResultLabel *line2_ = nullptr;
    ResultLabel *counter_ = nullptr;
    QProgressBar *progress_ = nullptr;
};
