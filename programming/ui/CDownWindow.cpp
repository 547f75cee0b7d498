/*
 * Runs the programming window. The file rows live in DownloadRows and are mirrored row by row in
 * the ReportList, so both must keep the same indexes. Runs enter the session's OperationGate,
 * execute on a worker thread, and send display calls back here on the GUI thread. Each
 * program-requested show empties the list and reloads counters and socket yields from the
 * settings; done stops any run and saves them again. A locked job blocks adding files and turns
 * Auto into the job's run.
 */
#include "programming/ui/CDownWindow.h"

#include "programming/ui/DownWindowIds.h"
#include "kit/ControlId.h"
#include "programming/CounterStore.h"
#include "programming/DownloadEngine.h"
#include "programming/DownloadFile.h"
#include "programming/DownloadList.h"
#include "programming/FilePlacement.h"
#include "checksum/FileChecksum.h"
#include "kit/ReportList.h"
#include "kit/ResultLabel.h"
#include "programming/RunOptionsStore.h"
#include "programming/SocketYieldStore.h"
#include "programming/SocketYieldText.h"
#include "kit/StopQuestion.h"
#include "kit/TextProgressBar.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QShowEvent>
#include <QUrl>

namespace {
// White backs an enabled row, grey a disabled one, and grey text marks a start sector fixed by its
// file.
const QColor kWhite(255, 255, 255);
const QColor kGrey(200, 200, 200);
const QColor kBlack(0, 0, 0);
const QColor kGreyText(128, 128, 128);

void setTextColour(QLabel *label, Rgb c)
{
    // Copying the label's palette changes only WindowText, so every other role keeps its value.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(c.red, c.green, c.blue));
    label->setPalette(palette);
}
} // namespace

// bridge_ is declared before the prompter, display, run context and worker, so it is built before
// they take it; run_ likewise finds tally_ already built.
CDownWindow::CDownWindow(Session &session, WindowSeams seams, QWidget *parent)
    : QDialog(parent), session_(session), seams_(seams), bridge_(this), workerPrompter_(bridge_, seams.prompter),
      display_(bridge_, *this),
      run_(session.driver, session.log, workerPrompter_, session.caption, display_, tally_, session.records),
      worker_(bridge_)
{
    withId(this, DownWindowId::Dialog);
    buildControls();
}

CDownWindow::~CDownWindow()
{
    // The worker must not outlive the members it reads, which go with this window.
    if (worker_.isRunning())
        stopRun();
}

void CDownWindow::stopRun()
{
    stop_.request_stop();
    session_.driver.close();
    worker_.stop();
}

void CDownWindow::showEvent(QShowEvent *event)
{
    // A spontaneous show, from the window system, keeps the list, progress and counters as they
    // were.
    if (!event->spontaneous())
        prepareShowing();
    QDialog::showEvent(event);
}

void CDownWindow::prepareShowing()
{
    // The window keeps its own copy of the device for this showing; later runs use it, not the
    // session's current one.
    device_ = session_.device;
    runFocus_ = nullptr;
    rows_.clear();
    list_->removeAllRows();
    filesLoaded_ = false;
    checksumsValid_ = false;
    setListButtons(false);
    blankCheck_->setEnabled(true);
    eraseAll_->setEnabled(true);
    total_->setValue(0);
    total_->setTextVisible(false);
    stepLine_->setText(QStringLiteral("0/0"));
    setWindowTitle(downloadlist::windowTitle(device_));

    // Slots at or above the device's socket count show "Not Used!" and, in showSocketYields, no
    // yield.
    run_.socketCount = downloadlist::socketCountFor(device_.name);
    for (int i = 0; i < kSocketSlots; ++i) {
        socketLines_[size_t(i)]->setText(i < run_.socketCount ? QStringLiteral("Ready") : QStringLiteral("Not Used!"));
        setTextColour(socketLines_[size_t(i)], colours::kSocketIdle);
    }

    // Counters and yields come back from the settings at each opening, replacing whatever the
    // tally held.
    tally_.set(loadTallyCounts(session_.settings));
    showCounters(tally_.counts());
    tally_.setYields(loadSocketYields(session_.settings));
    showSocketYields(tally_.yields());
    checksum_->setChecked(false);
    display_.setChecksumWanted(false);
    createOperationDialogs();
    setLockedControls();
    // A locked job's files refill the list just emptied above.
    if (lockedJob_)
        showJob();
}

void CDownWindow::closeEvent(QCloseEvent *event)
{
    // While this window's run holds the box, closing it stops the run: asked first.
    if (session_.gate.isBusy() && !confirmStopAndClose(seams_.prompter, session_.caption)) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CDownWindow::done(int result)
{
    // A run still going is stopped where it stands: told first, then the link closes so that a
    // pending exchange returns, then the worker is joined.
    stopRun();
    // Saved after stopRun, so the counts written include anything the stopped run added.
    saveCounters();
    // Closing the window leaves the job: the next opening is free.
    lockedJob_.reset();
    QDialog::done(result);
}

void CDownWindow::saveCounters()
{
    saveTallyCounts(session_.settings, tally_.counts());
    saveSocketYields(session_.settings, tally_.yields());
}

void CDownWindow::loadFiles()
{
    const QStringList paths = seams_.files.openFiles(QString(), QString(),
                                                     QString::fromUtf8(firmware::kFileFilter)
                                                         + QStringLiteral(";;bin 파일(*.bin);;모든파일(*.*)"));
    if (!paths.isEmpty())
        addFiles(paths);
}

void CDownWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // Any drag carrying URLs is accepted here; only local files are kept on drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CDownWindow::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    // The drop is accepted even when it holds no local file; nothing is added then.
    event->acceptProposedAction();
    if (!paths.isEmpty())
        addFiles(paths);
}

void CDownWindow::addFiles(const QStringList &paths)
{
    // A job's files are the job's alone.
    if (lockedJob_)
        return;
    // A pipe or device file could block the window for good; only regular files are listed.
    QStringList refused;
    QStringList unreadableRecords;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        // A path that doesn't exist is not refused here; addPath decides what becomes of it.
        if (info.exists() && !info.isFile())
            refused << path;
        else
            addPath(path, unreadableRecords);
    }
    if (!refused.isEmpty())
        seams_.prompter.message(QStringLiteral("Only regular files can be downloaded!\r\n\r\n")
                                    + refused.join(QStringLiteral("\r\n")),
                                session_.caption);
    if (!unreadableRecords.isEmpty())
        seams_.prompter.message(QStringLiteral("Download File is refused!\r\n\r\n")
                                    + unreadableRecords.join(QStringLiteral("\r\n")),
                                session_.caption);
    // The check covers rows from earlier adds too: only a list still empty leaves the buttons and
    // total text off.
    if (list_->rowCount() == 0)
        return;
    // While a run holds the box its buttons stay off; the run's ending turns them on.
    if (!session_.gate.isBusy())
        setListButtons(true);
    total_->setTextVisible(true);
    // New rows have no checksum yet, so the next Checksum header click must compute them all
    // again.
    checksumsValid_ = false;
    filesLoaded_ = true;
}

void CDownWindow::addPath(const QString &path, QStringList &refusals)
{
    const firmware::Format format = firmware::formatOfFile(path);
    // Any format other than Bin is a record file, whose own addresses fix the start sector.
    if (format != firmware::Format::Bin) {
        const DownloadFileRead read = readRecordFile(path);
        if (read.result != DownloadFileRead::Result::Read) {
            // With no refusal text, the native path stands in so the message still names the file.
            refusals << (read.refusal.isEmpty() ? QDir::toNativeSeparators(path) : read.refusal);
            return;
        }
        rows_.add(path, QFileInfo(path).fileName(), format);
        // The start sector is the start of the place recordFilePlace finds for the image on this
        // device's flash geometry.
        rows_.setStartSector(rows_.size() - 1, int(recordFilePlace(read.file, FlashGeometry::of(device_)).start));
        // The index addRow returns is used as the rows_ index, so the two lists must grow
        // together.
        showRow(list_->addRow());
        return;
    }
    QFile file(path);
    // A bin file that can't be opened still gets a row, only with an empty name.
    const QString name = file.open(QIODevice::ReadOnly) ? QFileInfo(path).fileName() : QString();
    rows_.add(path, name);
    showRow(list_->addRow());
}

void CDownWindow::showRow(int row)
{
    const DownloadEntry &entry = rows_.at(row);
    list_->setText(row, ColNo, QString::number(row + 1));
    list_->setCheckBox(row, ColEn, entry.enabled);
    list_->setText(row, ColSector, QString::number(entry.startSector));
    // A start sector fixed by the record file can't be edited and is shown grey below.
    list_->setEditable(row, ColSector, !entry.placedByFile());
    list_->setProgress(row, ColProgress, 0);
    list_->setText(row, ColName, entry.name);
    list_->setText(row, ColChecksum, entry.checksum);
    list_->setText(row, ColPath, entry.path);
    // Disabled rows get black text on grey, as onCheckBox paints them.
    if (!entry.enabled)
        list_->setRowColors(row, kBlack, kGrey);
    if (entry.placedByFile())
        list_->setTextColor(row, ColSector, kGreyText);
}

void CDownWindow::removeFiles()
{
    const QList<int> rows = list_->selectedRows();
    rows_.remove(rows);
    // Removed from the last selected to the first: with ascending indexes, each removal leaves the
    // rows still to go at their indexes.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        list_->removeRow(*it);
    if (list_->rowCount() == 0)
        listEmptied();
}

void CDownWindow::removeAll()
{
    rows_.clear();
    list_->removeAllRows();
    listEmptied();
}

void CDownWindow::listEmptied()
{
    setListButtons(false);
    total_->setTextVisible(false);
    checksumsValid_ = false;
    filesLoaded_ = false;
}

void CDownWindow::setListButtons(bool enabled)
{
    // Blank Check and Erase All are not among these; they need no file, and restoreButtons and
    // prepareShowing turn them on apart.
    for (QPushButton *b : {auto_, removeFiles_, removeAll_, program_, verify_})
        b->setEnabled(enabled);
}

void CDownWindow::restoreButtons()
{
    // After a run the list buttons return only if files are still listed.
    if (filesLoaded_)
        setListButtons(true);
    eraseAll_->setEnabled(true);
    blankCheck_->setEnabled(true);
    setLockedControls();
    // The focus goes back only when that control was enabled again above.
    if (runFocus_ && runFocus_->isEnabled())
        runFocus_->setFocus(Qt::OtherFocusReason);
    runFocus_ = nullptr;
}

bool CDownWindow::focusNextPrevChild(bool next)
{
    // A run disables the focused button that started it. Passed on, the focus would sit on a
    // control where Enter no longer starts the next run; it waits for the run's end instead.
    if (QWidget *focus = focusWidget(); focus && !focus->isEnabled() && session_.gate.isBusy()) {
        runFocus_ = focus;
        return false;
    }
    return QDialog::focusNextPrevChild(next);
}

void CDownWindow::onCheckBox(int row, int column)
{
    if (column != ColEn)
        return;
    // A negative row stands for the header's check box.
    if (row >= 0) {
        rows_.setEnabled(row, list_->isChecked(row, ColEn));
        // The row's box already shows its new state here, unlike the header case below.
        const QColor background = list_->isChecked(row, ColEn) ? kWhite : kGrey;
        for (int c = 0; c < list_->columnCount(); ++c)
            list_->setBackgroundColor(row, c, background);
        return;
    }
    // The header box: the list toggles the rows after this, so their state is still the old one.
    rows_.setAllEnabled(!list_->isHeaderChecked());
    const QColor background = list_->isHeaderChecked() ? kGrey : kWhite;
    for (int r = 0; r < list_->rowCount(); ++r)
        for (int c = 0; c < list_->columnCount(); ++c)
            list_->setBackgroundColor(r, c, background);
}

void CDownWindow::onHeader(int column)
{
    // A running job shows its progress by row, so the rows keep their places until it ends.
    if (column == ColSector && !session_.gate.isBusy())
        reorder();
    else if (column == ColChecksum)
        computeChecksums();
}

// Called as an edit is committed: an accepted start sector is the row's from now on.
bool CDownWindow::acceptSectorText(int row, int column, const QString &text)
{
    // Edits of other columns are committed unchecked.
    if (column != ColSector)
        return true;
    if (downloadlist::sectorTextAccepted(text)) {
        rows_.setStartSector(row, downloadlist::sectorValue(text));
        return true;
    }
    // Returning false refuses the commit; the row keeps its earlier start sector.
    seams_.prompter.message(QStringLiteral("Wrong Number!!!\r\n\r\nCheck Download Address!"), session_.caption);
    return false;
}

void CDownWindow::computeChecksums()
{
    // Adding files or emptying the list clears the flag, so repeated header clicks compute each
    // file only once until then.
    if (checksumsValid_)
        return;
    for (int row = 0; row < rows_.size(); ++row) {
        QString text = rows_.at(row).checksum;
        // On a file that can't be read, fileChecksum shows its message and leaves text unchanged,
        // so that row keeps its old checksum.
        fileChecksum(rows_.at(row).path, text, seams_.prompter, session_.caption);
        rows_.setChecksum(row, text);
        list_->setText(row, ColChecksum, text);
    }
    checksumsValid_ = true;
}

void CDownWindow::reorder()
{
    // The list control is emptied and refilled in the new order so its rows match the rows_
    // indexes again.
    rows_.reorder();
    list_->removeAllRows();
    for (int row = 0; row < rows_.size(); ++row)
        showRow(list_->addRow());
}

void CDownWindow::startDownloadRun(const QString &operation, const RunOptions &options, const OpenedJob *job)
{
    // The device is checked before the gate, so a refused device takes no ticket.
    if (const auto refusal = deviceRefusal(session_.device)) {
        seams_.prompter.message(*refusal, session_.caption);
        return;
    }
    // One operation at a time, whatever the buttons show.
    OperationGate::Ticket ticket = session_.gate.tryEnter();
    // An empty ticket means another operation holds the gate; the call returns quietly.
    if (!ticket)
        return;
    // A refused record file is told before anything goes to the box.
    if (!placeRecordFiles())
        return;
    // Reordering before the job is taken keeps the run's per-row progress on the rows as shown.
    reorder();
    // Without an enabled file there is nothing to erase, program or verify: no run, no count.
    if (rows_.enabledCount() == 0 && (options.checkErase || options.checkProgram || options.checkVerify)) {
        seams_.prompter.message(QStringLiteral("No file is enabled for download!\r\n\r\n"
                                               "Check the En box of the files to download."),
                                session_.caption);
        return;
    }
    for (QPushButton *b : {auto_, removeFiles_, removeAll_, blankCheck_, program_, verify_, eraseAll_})
        b->setEnabled(false);
    // The worker reads run_, job_ and device_ through this, so they stay untouched until the run
    // ends; the disabled buttons keep another start away.
    job_ = rows_.job();
    run_.options = options;
    run_.operation = operation;
    auto work = [this] { downloadWorker(run_, job_, device_); };
    startOperation(std::move(ticket), std::move(work), job);
}

bool CDownWindow::placeRecordFiles()
{
    for (int row = 0; row < rows_.size(); ++row) {
        const DownloadEntry &entry = rows_.at(row);
        if (!entry.enabled || !entry.placedByFile())
            continue;
        const DownloadFileRead read = readRecordFile(entry.path);
        if (read.result != DownloadFileRead::Result::Read) {
            seams_.prompter.message(read.refusal.isEmpty()
                                        ? QStringLiteral("Cannot Open File!\r\n") + entry.path
                                        : QStringLiteral("Download File is refused!\r\n\r\n") + read.refusal,
                                    session_.caption);
            return false;
        }
        rows_.setStartSector(row, int(recordFilePlace(read.file, FlashGeometry::of(device_)).start));
    }
    return true;
}

void CDownWindow::autoRun()
{
    // A locked window's Auto runs the job, whatever the stored Auto options say.
    if (lockedJob_) {
        jobRun();
        return;
    }
    const RunOptions options = loadRunOptions(session_.settings);
    // The options are read from the settings at each Auto, so a change made in Auto Run Select
    // applies to the next run.
    if (!options.anySet()) {
        seams_.prompter.message(QStringLiteral("Auto Option is not set!"), session_.caption);
        return;
    }
    startDownloadRun(QStringLiteral("Auto"), options);
}

void CDownWindow::resetCounters()
{
    // Only the tally and the display are reset here; the settings get the zeros when done calls
    // saveCounters.
    tally_.set({});
    tally_.setYields({});
    showCounters({});
    showSocketYields({});
}

void CDownWindow::showSocketYields(const SocketYields &yields)
{
    for (int i = 0; i < kSocketSlots; ++i) {
        ResultLabel *line = socketYields_[size_t(i)];
        // A socket the device leaves unused has nothing to count.
        const bool used = i < run_.socketCount;
        const SocketYield &yield = yields[size_t(i)];
        line->setText(used ? socketYieldText(yield) : QString());
        const QString tip = used ? socketYieldToolTip(i, yield) : QString();
        line->setToolTip(tip);
        // The socket's status line gets the same tooltip, so hovering either shows it.
        socketLines_[size_t(i)]->setToolTip(tip);
        if (yield.needsCheck())
            setTextColour(line, colours::kCheckSocket);
        else
            line->setPalette(QPalette());
    }
}

void CDownWindow::showSocketText(int socket, const QString &text)
{
    // socket indexes the array unchecked; callers pass 0 to kSocketSlots - 1.
    socketLines_[size_t(socket)]->setText(text);
}

void CDownWindow::showSocketColour(int socket, Rgb colour)
{
    setTextColour(socketLines_[size_t(socket)], colour);
}

void CDownWindow::showStepLine(const QString &text)
{
    stepLine_->setText(text);
}

void CDownWindow::showTotalProgress(int percent)
{
    total_->setValue(percent);
}

void CDownWindow::showTotalText(bool visible)
{
    total_->setTextVisible(visible);
}

void CDownWindow::showFileProgress(int row, int percent)
{
    list_->setProgress(row, ColProgress, percent);
}

void CDownWindow::showFileChecksum(int row, uint32_t checksum)
{
    // The stored checksum is replaced with its %08X text, and the list shows the same text.
    rows_.setChecksum(row, checksum::text(checksum));
    list_->setText(row, ColChecksum, rows_.at(row).checksum);
}

void CDownWindow::showCounters(const TallyCounts &counts)
{
    // The order matches counterValues_: total, success, fail.
    const uint32_t values[3] = {counts.total, counts.success, counts.fail};
    for (int i = 0; i < 3; ++i)
        counterValues_[size_t(i)]->setText(QString::number(values[i]));
}
