#pragma once

#include "programming/ui/DownWindowDisplay.h"
#include "jobs/OpenedJob.h"
#include "platform/GuiBridge.h"
#include "programming/DownloadRows.h"
#include "programming/RunContext.h"
#include "programming/DisplayColours.h"
#include "programming/DownloadJob.h"
#include "programming/ResultTally.h"
#include "programming/RunOptions.h"
#include "programming/SocketYield.h"
#include "programming/Sockets.h"
#include "platform/WorkerPrompter.h"
#include "platform/WorkerThread.h"
#include "session/Session.h"
#include "platform/WindowSeams.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>
#include <stop_token>

class CAutoRunSelect;
class CReadMasterDlg;
class QCheckBox;
class ResultLabel;
class QPushButton;
class ReportList;
class TextProgressBar;

// The programming window: the list of files to download, the socket status panel, the total
// progress, the result counters and the buttons that start runs.
class CDownWindow : public QDialog {
    Q_OBJECT
public:
    enum Column { ColNo, ColEn, ColSector, ColProgress, ColName, ColChecksum, ColPath };

    CDownWindow(Session &session, WindowSeams seams, QWidget *parent = nullptr);
    ~CDownWindow() override;

    // Adds files as Load Files and dropping do.
    void addFiles(const QStringList &paths);
    // Starts a download run with these options, unless another operation is active; a job's run
    // names it in its record.
    void startDownloadRun(const QString &operation, const RunOptions &options, const OpenedJob *job = nullptr);
    // The main window's selected image file, which Save as Job names as the job's image.
    void setImageFile(const QString &path) { imageFile_ = path; }
    // Shows the job's files the next time the window opens, and only lets it run the job, until
    // the window closes.
    void lockToJob(OpenedJob opened) { lockedJob_ = std::move(opened); }
    bool isLockedToJob() const { return lockedJob_.has_value(); }

    // The display side of a run, on the GUI thread.
    void showSocketText(int socket, const QString &text);
    void showSocketColour(int socket, Rgb colour);
    void showStepLine(const QString &text);
    void showTotalProgress(int percent);
    void showTotalText(bool visible);
    void showFileProgress(int row, int percent);
    void showFileChecksum(int row, uint32_t checksum);
    void showCounters(const TallyCounts &counts);
    void showSocketYields(const SocketYields &yields);
    void restoreButtons();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void buildControls();
    void stopRun();
    void prepareShowing();
    void loadFiles();
    // Adds a row for the path; a record file that can't be read adds none and tells why.
    void addPath(const QString &path, QStringList &refusals);
    // Reads an enabled record file's image again before a run: its place, or why it is refused.
    bool placeRecordFiles();
    // Shows row `row` of the file list in the list control.
    void showRow(int row);
    void removeFiles();
    void removeAll();
    void listEmptied();
    void setListButtons(bool enabled);
    void onCheckBox(int row, int column);
    void onHeader(int column);
    bool acceptSectorText(int row, int column, const QString &text);
    void computeChecksums();
    void reorder();
    void autoRun();
    // The locked window's rows are the job's files; nothing changes them or runs another run.
    void showJob();
    void setLockedControls();
    void jobRun();
    void saveAsJob();
    void resetCounters();
    void saveCounters();
    void createOperationDialogs();
    void eraseAll();
    // Runs `work` on the worker, which keeps the operation's ticket until the work ends; a job's
    // run names it in its record.
    void startOperation(OperationGate::Ticket ticket, std::function<void()> work, const OpenedJob *job = nullptr);

    Session &session_;
    WindowSeams seams_;
    CurrentDevice device_;

    ReportList *list_ = nullptr;
    ResultLabel *stepLine_ = nullptr;
    TextProgressBar *total_ = nullptr;
    QPushButton *loadFiles_ = nullptr;
    QPushButton *removeFiles_ = nullptr;
    QPushButton *removeAll_ = nullptr;
    QPushButton *saveAsJob_ = nullptr;
    QPushButton *autoOptionSet_ = nullptr;
    QPushButton *auto_ = nullptr;
    QPushButton *blankCheck_ = nullptr;
    QPushButton *program_ = nullptr;
    QPushButton *verify_ = nullptr;
    QCheckBox *checksum_ = nullptr;
    QPushButton *eraseAll_ = nullptr;
    QPushButton *readMaster_ = nullptr;
    QPushButton *reset_ = nullptr;
    std::array<ResultLabel *, kSocketSlots> socketLines_{};
    std::array<ResultLabel *, kSocketSlots> socketYields_{};
    std::array<ResultLabel *, 3> counterValues_{};
    CAutoRunSelect *autoRunSelect_ = nullptr;
    CReadMasterDlg *readMasterDlg_ = nullptr;
    // The button whose run disabled it while it had the focus; the focus goes back when it ends.
    QPointer<QWidget> runFocus_;

    QString imageFile_;
    std::optional<OpenedJob> lockedJob_;

    bool filesLoaded_ = false;
    bool checksumsValid_ = false;

    ResultTally tally_;
    DownloadRows rows_;
    DownloadJob job_;
    // Told before the link closes, so the worker's failed exchange already reads as a stop.
    std::stop_source stop_;
    GuiBridge bridge_;
    WorkerPrompter workerPrompter_;
    DownWindowDisplay display_;
    RunContext run_;
    // Last, so it stops before what the worker uses goes away.
    WorkerThread worker_;
};
