/*
 * Lists one day's runs, read from this PC's records folder or from the line database, and narrows
 * them by result, socket and job. Reads run on worker_; what they find reaches the widgets through
 * bridge_.post, and each new load stops worker_ first. Choosing a source reloads the days and, for
 * the line, the stations; a day or station loads that day; the other choosers only refilter the
 * model. A long day shows its newest runs through postNewest, then the whole day through postRead,
 * while loading_ keeps the filter from replacing the progress text.
 */
#include "records/ui/RunHistoryDialog.h"

#include "records/HistoryCsv.h"
#include "records/HistoryFilter.h"
#include "records/LineHistory.h"
#include "records/RecordBook.h"
#include "records/ui/HistoryModel.h"
#include "records/ui/RunHistoryIds.h"
#include "kit/ControlId.h"
#include "kit/ResultLabel.h"
#include "platform/OutputFile.h"
#include "session/Session.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The job choice's items hold its kind as their data and the job itself in this role.
constexpr int kJobRole = Qt::UserRole + 1;
// What a line's day shows first, while the rest of it is read.
constexpr int kLineFirstScreen = 1000;
// Kept as each source_ item's data; showingLine reads it back.
enum class Source { ThisPc, Line };

// Makes a labelled combo box with its control id and adds both to `row`; the label is the box's
// buddy, so its mnemonic focuses the box. `labelOut`, when given, gets the label so it can be
// hidden later.
QComboBox *chooser(RunHistoryId id, const QString &name, QHBoxLayout *row, QLabel **labelOut = nullptr)
{
    auto *label = new QLabel(name);
    if (labelOut)
        *labelOut = label;
    auto *box = withId(new QComboBox, id, name);
    label->setBuddy(box);
    row->addWidget(label);
    row->addWidget(box);
    return box;
}

// The answer into `into`, or the problem that came instead.
template <class T>
std::optional<LineProblem> take(std::variant<T, LineProblem> answer, T &into)
{
    // A problem comes back with `into` untouched; otherwise the answer is moved into it.
    if (auto *problem = std::get_if<LineProblem>(&answer))
        return *problem;
    into = std::move(std::get<T>(answer));
    return std::nullopt;
}

QString plural(int count, const QString &one, const QString &many)
{
    // 1 with "run" and "runs" gives "1 run"; 0 gives "0 runs".
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? one : many);
}
} // namespace

RunHistoryDialog::RunHistoryDialog(Session &session, WindowSeams seams, QWidget *parent)
    : QDialog(parent), session_(session), seams_(seams), folder_(session.records.folder())
{
    buildControls();
    // Day, station and source are connected only after buildControls has filled them; reload then
    // lists the days and loads the chosen one.
    connect(day_, &QComboBox::currentIndexChanged, this, &RunHistoryDialog::loadDay);
    connect(station_, &QComboBox::currentIndexChanged, this, &RunHistoryDialog::loadDay);
    connect(source_, &QComboBox::currentIndexChanged, this, &RunHistoryDialog::reload);
    reload();
}

RunHistoryDialog::~RunHistoryDialog() = default;

RunHistoryDialog *RunHistoryDialog::open(Session &session, WindowSeams seams, QWidget *owner)
{
    // One dialog per owner, found by its id: opening again reloads it and brings it forward rather
    // than making a second. WA_DeleteOnClose frees it when it is closed.
    auto *dialog = findControl<RunHistoryDialog>(owner, RunHistoryId::Dialog);
    if (!dialog) {
        dialog = new RunHistoryDialog(session, seams, owner);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
    } else {
        dialog->reload();
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

void RunHistoryDialog::buildControls()
{
    setObjectName(controlName(RunHistoryId::Dialog));
    setWindowTitle(QStringLiteral("Run History"));
    resize(900, 500);

    auto *choices = new QHBoxLayout;
    source_ = chooser(RunHistoryId::Source, QStringLiteral("Records"), choices);
    source_->addItem(QStringLiteral("This PC"), int(Source::ThisPc));
    // The line database is offered only when one is set; with a single source the chooser is
    // disabled.
    if (!session_.records.line().database.isEmpty())
        source_->addItem(QStringLiteral("Line database"), int(Source::Line));
    source_->setEnabled(source_->count() > 1);
    station_ = chooser(RunHistoryId::Station, QStringLiteral("Station"), choices, &stationLabel_);
    station_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    day_ = chooser(RunHistoryId::Day, QStringLiteral("Day"), choices);
    result_ = chooser(RunHistoryId::Result, QStringLiteral("Result"), choices);
    // The All items hold no data, so currentData is invalid and applyFilter leaves that part of
    // the filter unset.
    result_->addItem(QStringLiteral("All results"));
    for (auto outcome : {RunOutcome::Good, RunOutcome::Failed, RunOutcome::Stopped, RunOutcome::Refused})
        result_->addItem(outcomeText(outcome), int(outcome));
    socket_ = chooser(RunHistoryId::Socket, QStringLiteral("Socket"), choices);
    socket_->addItem(QStringLiteral("All sockets"));
    // Socket data is 0 for MASTER and 1 to 6 for PACK-1 to PACK-6, the record's socket indexes.
    socket_->addItem(QStringLiteral("MASTER"), 0);
    for (int i = 1; i <= 6; ++i)
        socket_->addItem(QStringLiteral("PACK-%1").arg(i), i);
    job_ = chooser(RunHistoryId::Job, QStringLiteral("Job"), choices);
    // Names come with the day's rows: the box widens to show them whole.
    job_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    choices->addStretch();
    export_ = withId(new QPushButton(QStringLiteral("Export CSV")), RunHistoryId::ExportCsv);
    export_->setAutoDefault(false);
    choices->addWidget(export_);

    model_ = new HistoryModel(this);
    rows_ = withId(new QTableView, RunHistoryId::Rows, QStringLiteral("Runs"));
    rows_->setModel(model_);
    rows_->setSelectionBehavior(QAbstractItemView::SelectRows);
    rows_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rows_->verticalHeader()->hide();
    // Rows of one height, so a day of many thousands of runs lays out at once.
    rows_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    rows_->horizontalHeader()->setStretchLastSection(true);
    rows_->setColumnWidth(HistoryModel::ColStart, 230);
    rows_->setColumnWidth(HistoryModel::ColFiles, 260);

    status_ = withId(new ResultLabel(QString(), QStringLiteral("Status")), RunHistoryId::Status);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(rows_, 1);
    layout->addWidget(status_);

    connect(result_, &QComboBox::currentIndexChanged, this, &RunHistoryDialog::applyFilter);
    connect(socket_, &QComboBox::currentIndexChanged, this, &RunHistoryDialog::applyFilter);
    connect(job_, &QComboBox::currentIndexChanged, this, &RunHistoryDialog::applyFilter);
    connect(export_, &QPushButton::clicked, this, &RunHistoryDialog::exportCsv);
}

bool RunHistoryDialog::showingLine() const
{
    return Source(source_->currentData().toInt()) == Source::Line;
}

void RunHistoryDialog::reload()
{
    // The station column, chooser and label show only for the line, whose runs come from many
    // stations.
    model_->setStationShown(showingLine());
    station_->setVisible(showingLine());
    stationLabel_->setVisible(showingLine());
    if (showingLine()) {
        reloadLine();
        return;
    }
    showDays(historyDays(folder_));
    loadDay();
}

void RunHistoryDialog::showDays(const QList<QDate> &days)
{
    // The chosen day is kept across the refill when it is still listed; otherwise findData gives
    // -1 and the first day is chosen. Signals are blocked so clearing starts no load; callers load
    // afterwards.
    const QDate chosen = day_->currentData().toDate();
    const QSignalBlocker quiet(day_);
    day_->clear();
    for (const QDate &day : days)
        day_->addItem(day.toString(Qt::ISODate), day);
    day_->setCurrentIndex(std::max(0, day_->findData(chosen)));
}

void RunHistoryDialog::showStations(const QStringList &stations)
{
    const QString chosen = station_->currentData().toString();
    const QSignalBlocker quiet(station_);
    station_->clear();
    // Its empty data is the station loadLineDay passes for all stations.
    station_->addItem(QStringLiteral("All stations"), QString());
    for (const QString &station : stations)
        station_->addItem(station, station);
    station_->setCurrentIndex(std::max(0, station_->findData(chosen)));
}

void RunHistoryDialog::reloadLine()
{
    // Stops any read under way and empties the table before asking the database for its days and
    // stations.
    worker_.stop();
    loading_ = true;
    showDay({}, {});
    export_->setEnabled(false);
    status_->setText(
        QStringLiteral("Asking the line database %1…").arg(LineDatabase::targetOf(session_.records.line().database)));
    worker_.start([this](std::stop_token) {
        QList<QDate> days;
        QStringList stations;
        std::optional<LineProblem> problem = reachLine();
        if (!problem)
            problem = take(lineDays(*line_), days);
        if (!problem)
            problem = take(lineStations(*line_), stations);
        // Dropped on any problem, so the next reach connects again.
        if (problem)
            line_.reset();
        // The result goes back through bridge_ before any widget is touched.
        bridge_.post([this, problem, days, stations] {
            loading_ = false;
            if (problem) {
                showLineProblem(*problem);
                return;
            }
            showStations(stations);
            showDays(days);
            loadDay();
        });
    });
}

std::optional<LineProblem> RunHistoryDialog::reachLine()
{
    // An open connection is reused across reads; a new one is made only when none is held.
    if (line_)
        return std::nullopt;
    auto connected = LineDatabase::connect(session_.records.line().database);
    if (auto *problem = std::get_if<LineProblem>(&connected))
        return *problem;
    line_ = std::move(std::get<std::unique_ptr<LineDatabase>>(connected));
    return std::nullopt;
}

void RunHistoryDialog::showLineProblem(const LineProblem &problem)
{
    status_->setText(QStringLiteral("Can't read the line database %1: %2")
                         .arg(LineDatabase::targetOf(session_.records.line().database), problem.text));
    // dayShown comes for a failure too, as it does after a read or an empty folder.
    emit dayShown();
}

void RunHistoryDialog::loadDay()
{
    worker_.stop();
    loading_ = false;
    showDay({}, {});
    export_->setEnabled(false);
    const QDate day = day_->currentData().toDate();
    // A line day goes to the database; a day that isn't valid means the source listed no days at
    // all.
    if (showingLine() && day.isValid()) {
        loadLineDay(day);
        return;
    }
    if (!day.isValid()) {
        status_->setText(QStringLiteral("No run records in %1").arg(QDir::toNativeSeparators(folder_)));
        emit dayShown();
        return;
    }
    loading_ = true;
    status_->setText(QStringLiteral("Reading %1…").arg(day.toString(Qt::ISODate)));
    const QString path = RecordBook(folder_).fileOf(day);
    // Read on the worker; readHistoryDay calls the newest-runs callback on that thread, so
    // postNewest posts the rows across.
    worker_.start([this, path, day](std::stop_token stop) {
        HistoryDay read = readHistoryDay(path, stop, [this, day](const HistoryDay &first) { postNewest(day, first); });
        // A read that was asked to stop is not shown.
        if (!stop.stop_requested())
            postRead(std::move(read));
    });
}

void RunHistoryDialog::postNewest(QDate day, const HistoryDay &first)
{
    // jobsOf runs in the capture, so on the reading thread rather than the dialog's.
    bridge_.post([this, day, first, jobs = jobsOf(first.rows)] {
        showDay(first, jobs);
        status_->setText(QStringLiteral("Reading %1… the newest %2 runs shown")
                             .arg(day.toString(Qt::ISODate))
                             .arg(first.rows.size()));
    });
}

void RunHistoryDialog::postRead(HistoryDay read)
{
    QList<HistoryJob> jobs = jobsOf(read.rows);
    // The status replaces the progress text only now, with loading_ cleared first so later filter
    // changes update it.
    bridge_.post([this, read = std::move(read), jobs = std::move(jobs)]() mutable {
        loading_ = false;
        showDay(std::move(read), std::move(jobs));
        showStatus();
        emit dayShown();
    });
}

void RunHistoryDialog::loadLineDay(QDate day)
{
    loading_ = true;
    status_->setText(QStringLiteral("Reading %1…").arg(day.toString(Qt::ISODate)));
    const QString station = station_->currentData().toString();
    worker_.start([this, day, station](std::stop_token stop) {
        const auto failed = [this](LineProblem problem) {
            // The next read connects again: the connection may be what failed.
            line_.reset();
            bridge_.post([this, problem] {
                loading_ = false;
                showLineProblem(problem);
            });
        };
        if (auto problem = reachLine())
            return failed(*problem);
        // Asks for the first kLineFirstScreen runs. Rows and skipped lines together fill that
        // screen only when more may follow: with 2500 runs the first 1000 are shown at once and
        // the other 1500 are asked for from kLineFirstScreen on and appended; fewer than 1000
        // means the day came whole.
        auto first = lineRuns(*line_, {day, station, 0, kLineFirstScreen});
        if (auto *problem = std::get_if<LineProblem>(&first))
            return failed(*problem);
        HistoryDay read = std::get<HistoryDay>(std::move(first));
        if (read.rows.size() + read.skipped == kLineFirstScreen) {
            postNewest(day, read);
            auto rest = lineRuns(*line_, {day, station, kLineFirstScreen, -1});
            if (auto *problem = std::get_if<LineProblem>(&rest))
                return failed(*problem);
            read.rows += std::get<HistoryDay>(rest).rows;
            read.skipped += std::get<HistoryDay>(rest).skipped;
        }
        if (!stop.stop_requested())
            postRead(std::move(read));
    });
}

void RunHistoryDialog::showDay(HistoryDay day, QList<HistoryJob> jobs)
{
    // A chosen job stays listed and chosen while a day without it, or not yet read, is shown.
    const auto kind = HistoryFilter::Jobs(job_->currentData().toInt());
    const auto chosen = job_->currentData(kJobRole).value<HistoryJob>();
    if (kind == HistoryFilter::Jobs::One && !jobs.contains(chosen))
        jobs.append(chosen);
    {
        const QSignalBlocker quiet(job_);
        job_->clear();
        job_->addItem(QStringLiteral("All jobs"), int(HistoryFilter::Jobs::Any));
        job_->addItem(QStringLiteral("No job"), int(HistoryFilter::Jobs::None));
        for (const HistoryJob &job : std::as_const(jobs)) {
            job_->addItem(jobLabel(job), int(HistoryFilter::Jobs::One));
            job_->setItemData(job_->count() - 1, QVariant::fromValue(job), kJobRole);
        }
        // Items 0 and 1 are All jobs and No job, and jobs start at 2, so the kept job sits at 2
        // plus its place in the list. Otherwise the kind's own value picks the item.
        job_->setCurrentIndex(kind == HistoryFilter::Jobs::One ? 2 + int(jobs.indexOf(chosen)) : int(kind));
    }
    // Signals were blocked while the list was refilled, so the model keeps its filter_ and setDay
    // filters the new rows with it.
    model_->setDay(std::move(day));
}

void RunHistoryDialog::applyFilter()
{
    HistoryFilter filter;
    if (const QVariant outcome = result_->currentData(); outcome.isValid())
        filter.outcome = RunOutcome(outcome.toInt());
    if (const QVariant socket = socket_->currentData(); socket.isValid())
        filter.socket = socket.toInt();
    filter.jobs = HistoryFilter::Jobs(job_->currentData().toInt());
    filter.job = job_->currentData(kJobRole).value<HistoryJob>();
    model_->setFilter(filter);
    // While a read is under way the progress text stays; with no day listed the no-records text
    // stays.
    if (!loading_ && day_->currentIndex() >= 0)
        showStatus();
}

void RunHistoryDialog::showStatus()
{
    // Export is enabled only while rows are shown.
    export_->setEnabled(model_->rowCount() > 0);
    status_->setText(
        QStringLiteral("%1 of %2 shown, %3 skipped")
            .arg(model_->rowCount())
            .arg(plural(model_->totalRows(), QStringLiteral("run"), QStringLiteral("runs")))
            .arg(plural(model_->skipped(), QStringLiteral("damaged line"), QStringLiteral("damaged lines"))));
}

void RunHistoryDialog::exportCsv()
{
    const QString day = (showingLine() ? QStringLiteral("line ") : QString()) + day_->currentText();
    // The suggested name is the day's text, prefixed "line " for the line database, in the home
    // folder.
    const QString path =
        seams_.files.saveFile(QStringLiteral("Export CSV"), QDir::home().filePath(day + QStringLiteral(".csv")),
                              QStringLiteral("CSV files (*.csv)"));
    if (path.isEmpty())
        return;
    if (const auto refusal = outputfile::refusal(path)) {
        seams_.prompter.message(*refusal, session_.caption, Prompter::Icon::Warning);
        return;
    }
    // QSaveFile writes aside and replaces the file only on commit, so a failed write leaves any
    // earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(csvOf(model_->header(), model_->shownTexts())) < 0
        || !file.commit()) {
        seams_.prompter.message(
            QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()),
            session_.caption, Prompter::Icon::Warning);
        return;
    }
    // The status is rebuilt first, so repeated exports don't pile up notes.
    showStatus();
    status_->setText(status_->text() + QStringLiteral(" · exported to %1").arg(QDir::toNativeSeparators(path)));
}
