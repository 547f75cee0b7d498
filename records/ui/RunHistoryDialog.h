#pragma once

#include "records/HistoryJob.h"
#include "records/RunHistory.h"
#include "platform/GuiBridge.h"
#include "platform/WindowSeams.h"
#include "platform/WorkerThread.h"

#include <QDate>
#include <QDialog>
#include <QList>

#include <memory>
#include <optional>

class LineDatabase;
struct LineProblem;
class Session;
class HistoryModel;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class ResultLabel;

// The runs kept on one chosen day, newest first, with filters and CSV export of what is shown:
// this PC's, or with a line database set, every station's there. A day is read on a worker, so a
// large one leaves the window responsive.
class RunHistoryDialog : public QDialog {
    Q_OBJECT
public:
    RunHistoryDialog(Session &session, WindowSeams seams, QWidget *parent = nullptr);
    ~RunHistoryDialog() override;

    // Shows the owner's history window, made on first use.
    static RunHistoryDialog *open(Session &session, WindowSeams seams, QWidget *owner);

signals:
    // The chosen day's rows are in the list.
    void dayShown();

private:
    void buildControls();
    bool showingLine() const;
    // The days again, the chosen one kept, and its runs read afresh.
    void reload();
    void reloadLine();
    void showDays(const QList<QDate> &days);
    void showStations(const QStringList &stations);
    void loadDay();
    void loadLineDay(QDate day);
    // From the worker: a day's newest runs while the rest is read, and the whole day read.
    void postNewest(QDate day, const HistoryDay &first);
    void postRead(HistoryDay read);
    // On the worker: the line database, connected when it isn't; the problem when it can't be.
    std::optional<LineProblem> reachLine();
    void showLineProblem(const LineProblem &problem);
    // Rows of the chosen day, all or the newest, and the jobs they name.
    void showDay(HistoryDay day, QList<HistoryJob> jobs);
    void applyFilter();
    void showStatus();
    void exportCsv();

    Session &session_;
    WindowSeams seams_;
    QString folder_;
    QComboBox *source_ = nullptr;
    QComboBox *station_ = nullptr;
    QLabel *stationLabel_ = nullptr;
    QComboBox *day_ = nullptr;
    QComboBox *result_ = nullptr;
    QComboBox *socket_ = nullptr;
    QComboBox *job_ = nullptr;
    QTableView *rows_ = nullptr;
    QPushButton *export_ = nullptr;
    ResultLabel *status_ = nullptr;
    bool loading_ = false; // the chosen day's file is being read
    HistoryModel *model_ = nullptr;
    // The worker's alone.
    std::unique_ptr<LineDatabase> line_;
    GuiBridge bridge_;
    // Last, so it stops before what the worker uses goes away.
    WorkerThread worker_{bridge_};
};
