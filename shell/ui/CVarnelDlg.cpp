/*
 * The main window, which lets the operator pick a firmware image from the Device folder. RUN asks
 * a box, on a worker thread, which device it holds, then loads firmware into it or opens the NAND
 * or download window. Worker results come back through bridge_.post, and each callback joins the
 * worker before it starts anything else. The session's OperationGate hands out tickets: RUN holds
 * askingTicket_ while asking and hands it to loading, so no other operation runs in between. A job
 * adds its image as the combo's last entry until leaveJob removes it, and initialise must run
 * after construction before exec.
 */
#include "shell/ui/CVarnelDlg.h"

#include "jobs/JobHashes.h"
#include "link/BoxIdentity.h"
#include "shell/ui/VarnelDlgIds.h"
#include "kit/ControlId.h"
#include "shell/ui/AboutDialog.h"
#include "shell/ui/CBinFileInfo.h"
#include "programming/ui/CDownWindow.h"
#include "nand/ui/CNandFlashManagement.h"
#include "shell/CompanionLaunch.h"
#include "shell/MainCaption.h"
#include "shell/DeviceInformation.h"
#include "shell/FirmwareLoading.h"
#include "checksum/FileChecksum.h"
#include "shell/ImageList.h"
#include "kit/ProgramIcon.h"
#include "kit/ResultLabel.h"
#include "update/ui/UpdateCommand.h"
#include "shell/ui/WindowPlacement.h"
#include "platform/Prompter.h"
#include "platform/WorkerPrompter.h"
#include "platform/WorkAside.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QDateTime>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {
// The selected image's file name, beside its index "SelectedDev".
constexpr const char *kSelectedName = "SelectedDevName";
} // namespace

// Tickets refused for the box are shown as warnings. Shipping problems are posted through bridge_,
// so their message box opens from the GUI thread's queue whichever thread reports them.
CVarnelDlg::CVarnelDlg(Services services, QWidget *parent)
    : QDialog(parent), services_(std::move(services)),
      session_(services_.paths.baseName, services_.recordsFolder), seams_{services_.prompter, services_.files}
{
    session_.gate.shareBox(&session_.boxLock, [this](const QString &refusal) {
        services_.prompter.message(refusal, services_.paths.baseName, Prompter::Icon::Warning);
    });
    session_.tellShippingProblems([this](const QString &text) {
        bridge_.post(
            [this, text] { services_.prompter.message(text, services_.paths.baseName, Prompter::Icon::Warning); });
    });
    // The window is built before shipWaiting runs.
    buildWindow();
    // What earlier runs left waiting is shipped now, not at the next run's end.
    session_.records.shipWaiting();
}

// The shipping callback is cleared first because it captures this and could otherwise post work
// that uses a destroyed window. Then the stop is asked for, the driver is closed and the worker is
// joined, in the same order closeEvent uses.
CVarnelDlg::~CVarnelDlg()
{
    session_.tellShippingProblems({});
    qApp->removeEventFilter(this);
    worker_.requestStop();
    session_.driver.close();
    worker_.join();
}

void CVarnelDlg::buildWindow()
{
    withId(this, VarnelDlgId::Dialog);
    setWindowTitle(QStringLiteral("Varnel"));
    setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    auto *selection = new QGroupBox(QStringLiteral("Device Selection"), this);
    imageCombo_ = withId(new QComboBox(selection), VarnelDlgId::DeviceSelection, QStringLiteral("Device Selection"));
    // With NoInsert, typed text never adds an entry. Combo indexes therefore stay the same as the
    // indexes in selection_.images, which leaveJob and closeEvent rely on.
    imageCombo_->setEditable(true);
    imageCombo_->setInsertPolicy(QComboBox::NoInsert);
    runButton_ = withId(new QPushButton(QStringLiteral("RUN"), selection), VarnelDlgId::Run, QStringLiteral("RUN"));
    // RUN is not an auto-default button, so Enter does not reach it through the dialog's
    // default-button handling. eventFilter decides what Enter does instead.
    runButton_->setAutoDefault(false);
    auto *selectionRow = new QHBoxLayout(selection);
    selectionRow->addWidget(imageCombo_, 1);
    selectionRow->addWidget(runButton_);

    auto *message = new QGroupBox(QStringLiteral("Message"), this);
    line1_ = new ResultLabel(QStringLiteral("No Device selected!"), message->title(), message);
    withId(line1_, VarnelDlgId::FirstLine);
    line2_ = new ResultLabel(QStringLiteral(" ....."), message->title(), message);
    withId(line2_, VarnelDlgId::SecondLine);
    // Loading shows its steps in the second line; room for them keeps the window from jumping.
    line2_->reserveRoomFor({QStringLiteral(" Execute Binary File Loading Complete!"),
                            QStringLiteral(" Execute Binary File Loading Error!"),
                            QStringLiteral(" Writing to Flash ROM! [UPDATE]")});
    connect(runButton_, &QPushButton::clicked, this, &CVarnelDlg::run);
    for (QLabel *line : {line1_, line2_})
        line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto *messageColumn = new QVBoxLayout(message);
    messageColumn->addWidget(line1_);
    messageColumn->addWidget(line2_);

    counter_ = new ResultLabel(QStringLiteral("0/0"), QStringLiteral("Loaded bytes"), this);
    withId(counter_, VarnelDlgId::LoadedBytes);
    counter_->reserveRoomFor(ResultLabel::everyDigit(QStringLiteral("Verify: ########/########[byte]")));
    progress_ = withId(new QProgressBar(this), VarnelDlgId::LoadingProgress, QStringLiteral("Loading progress"));
    // Only the bar shows progress; the counter label above it carries the numbers.
    progress_->setTextVisible(false);

    auto *column = new QVBoxLayout(this);
    column->addWidget(selection);
    column->addWidget(message);
    column->addWidget(counter_);
    column->addWidget(progress_);
    buildMenu();

    setWindowIcon(programIcon());
    setContextMenuPolicy(Qt::CustomContextMenu);
    // A right-click anywhere on the window offers only the About box.
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Varnel 정보(&A)..."), this, &CVarnelDlg::showAbout);
        menu.exec(mapToGlobal(at));
    });
}

void CVarnelDlg::buildMenu()
{
    auto *bar = new QMenuBar(this);
    // The handler is generic so that both member function pointers and lambdas can go to connect.
    auto addCommand = [this](QMenu *menu, const QString &text, VarnelDlgId id, auto handler) {
        QAction *action = withId(menu->addAction(text), id);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    QMenu *info = bar->addMenu(QStringLiteral("Info"));
    addCommand(info, QStringLiteral("Current Device Information"), VarnelDlgId::CurrentDeviceInformation,
               &CVarnelDlg::showCurrentDeviceInformation);
    addCommand(info, QStringLiteral("All Device Information"), VarnelDlgId::AllDeviceInformation, [this] {
        // The list is built anew each time from the current image list and catalogue, and is shown
        // modally.
        CBinFileInfo view(collectDeviceInformation(imageContext(), selection_.images, session_.catalogue), this);
        view.exec();
    });
    QMenu *job = bar->addMenu(QStringLiteral("Job"));
    addCommand(job, QStringLiteral("Open Job..."), VarnelDlgId::OpenJob, &CVarnelDlg::chooseJobFile);
    QMenu *help = bar->addMenu(QStringLiteral("Help"));
    addCommand(help, QStringLiteral("About Varnel"), VarnelDlgId::AboutVarnel, &CVarnelDlg::showAbout);
    addCommand(help, QStringLiteral("Update Check"), VarnelDlgId::UpdateCheck, [this] {
        // An update ends Varnel, which must never happen while loading writes the box's flash.
        const OperationGate::Ticket ticket = session_.gate.tryEnterWithoutBox();
        if (!ticket) {
            services_.prompter.message(QStringLiteral("Firmware is being loaded into the box.\r\n"
                                                      "Choose Update Check again when loading has ended."),
                                       services_.paths.baseName);
            return;
        }
        const UpdateOutcome outcome = runUpdateCheck(session_, services_.prompter, services_.paths.programPath,
                                                     services_.paths.programFolder, this);
        // Only EndAsCancelled ends the window; any other outcome leaves it open.
        if (outcome == UpdateOutcome::EndAsCancelled)
            endCancelled();
    });
    layout()->setMenuBar(bar);
}

// The order of steps matters here. The caption shows whether the driver is simulated. A failed
// bind is reported, but the window is still completed, and the result goes back to the caller as
// the return value. The log failure is only a warning.
bool CVarnelDlg::initialise()
{
    counter_->setText(QStringLiteral("0/0[byte]"));

    const bool bound = session_.driver.bind(services_.paths.programFolder, services_.driverOverride);
    setWindowTitle(mainCaption(windowTitle(), session_.driver.simulated()));
    if (!bound)
        services_.prompter.message(session_.driver.lookedFor() + QString::fromUtf8(kDriverFailure),
                                   QStringLiteral("Error"));

    downloadWindow_ = std::make_unique<CDownWindow>(session_, seams_, this);
    nandWindow_ = std::make_unique<CNandFlashManagement>(session_, seams_, this);

    if (!session_.log.open(services_.paths.logPath))
        services_.prompter.message(QStringLiteral("The log file can't be created:\n%1\nVarnel runs on without a log.")
                                       .arg(services_.paths.logPath),
                                   services_.paths.baseName, Prompter::Icon::Warning);
    restorePosition();

    const ImageContext images = imageContext();
    if (!scanImages(images, selection_.images))
        services_.prompter.message(QStringLiteral("Device Writing Binary File Find Error!"), services_.paths.baseName);
    for (const QString &image : std::as_const(selection_.images))
        imageCombo_->addItem(imageEntryText(image));
    // The saved index and file name are both passed to restoredSelection, so the stored name can
    // be checked against the current image list.
    imageCombo_->setCurrentIndex(restoredSelection(
        session_.settings.readInt(SettingsStore::kPreviousSetValue, "SelectedDev", 0),
        session_.settings.readString(SettingsStore::kPreviousSetValue, kSelectedName, QString()), selection_.images));
    // The catalogue is loaded before the first handleSelection because selectImage looks devices
    // up in it.
    if (!session_.catalogue.load(services_.paths.programPath, services_.prompter))
        services_.prompter.message(QStringLiteral("Load Device List Fail!"), services_.paths.baseName);
    handleSelection();
    // The signal is connected only after the restored index is set. The restore therefore triggers
    // nothing, and handleSelection above runs exactly once at start-up.
    connect(imageCombo_, &QComboBox::currentIndexChanged, this, &CVarnelDlg::handleSelection);

    loadAccelerators();
    return bound;
}

void CVarnelDlg::restorePosition()
{
    const QPoint saved(session_.settings.readInt(SettingsStore::kInitialization, "HorizPos", 0),
                       session_.settings.readInt(SettingsStore::kInitialization, "VertPos", 0));
    // Only the position is read back, with 0,0 as the default; the saved Height and Width are not
    // used here.
    move(placeOnScreen(saved, sizeHint()));
}

// The margins are the frame's extent beyond the client area on each side, and they are added to
// the normal client rectangle. For example, a frame at (100,70) with its client at (108,100) gives
// an 8 left and 30 top margin, so a normal client at (208,130) is stored as the outer point
// (200,100).
void CVarnelDlg::savePosition()
{
    // The normal rectangle, also when the window is minimized or maximized.
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    // The current client rectangle is used when Qt has no valid normal geometry.
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : client;
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                           frame.bottom() - client.bottom());
    const QRect outer = normal.marginsAdded(margins);
    session_.settings.writeInts(
        SettingsStore::kInitialization,
        {{"VertPos", outer.top()}, {"HorizPos", outer.left()}, {"Height", outer.height()}, {"Width", outer.width()}});
}

void CVarnelDlg::loadAccelerators()
{
    auto addAccelerator = [this](const QKeySequence &keys, VarnelDlgId id, auto handler) {
        auto *action = withId(new QAction(this), id);
        action->setShortcut(keys);
        // WindowShortcut keeps these keys to this window, so the modal device windows, being
        // windows of their own, don't trigger them.
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, handler);
        addAction(action);
    };
    addAccelerator(QKeySequence(Qt::Key_F12), VarnelDlgId::About, &CVarnelDlg::showAbout);
    addAccelerator(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_F12), VarnelDlgId::CompanionLaunch, [this] {
        // Never in the middle of loading firmware into the box.
        if (busy())
            return;
        // Varnel ends only when the companion was launched.
        if (launchCompanion({services_.paths.programPath, services_.paths.programFolder, services_.paths.baseName,
                             services_.prompter, startDetachedProgram}))
            endCancelled();
    });
    // The filter is application-wide so that key events sent to any child widget pass through
    // eventFilter first.
    qApp->installEventFilter(this);
    acceleratorsLoaded_ = true;
}

bool CVarnelDlg::eventFilter(QObject *watched, QEvent *event)
{
    // ShortcutOverride is filtered as well as KeyPress, so Enter and Space can be taken before any
    // shortcut claims them.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QDialog::eventFilter(watched, event);
    auto *widget = qobject_cast<QWidget *>(watched);
    // Only widgets inside this window are filtered. Keys in the About box, the device windows and
    // the other dialogs reach those dialogs untouched.
    if (!widget || widget->window() != this)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool enterOrSpace = enter || key == Qt::Key_Space;
    // Esc never closes the main window.
    if (key == Qt::Key_Escape || (enterOrSpace && busy()))
        return true;
    // A focused button (RUN) takes Enter and Space, as its focus ring shows: Space presses it by
    // itself, Enter is made to do the same.
    if (auto *button = qobject_cast<QAbstractButton *>(widget); button && enterOrSpace) {
        // For Space, and for Enter's ShortcutOverride, the event passes on. The button handles
        // Space itself, and only Enter's KeyPress is turned into a click.
        if (!enter || event->type() != QEvent::KeyPress)
            return QDialog::eventFilter(watched, event);
        button->click();
        return true;
    }
    // Elsewhere Enter and Space belong to the accelerator table, whose command does nothing here.
    if (enterOrSpace && acceleratorsLoaded_)
        return true;
    return QDialog::eventFilter(watched, event);
}

void CVarnelDlg::showAbout()
{
    AboutDialog about(this);
    about.exec();
}

ImageContext CVarnelDlg::imageContext()
{
    // A fresh context is made on each call, bundling references to the session's log, the
    // prompter, display_ and the folder paths.
    return ImageContext{services_.paths.deviceFolder(),
                        services_.paths.baseName,
                        services_.prompter,
                        session_.log,
                        display_,
                        workAside};
}

void CVarnelDlg::handleSelection()
{
    // The session's device changes only when selectImage succeeds; a failed selection leaves it at
    // the previous device.
    if (selectImage(imageContext(), imageCombo_->currentIndex(), session_.catalogue, selection_))
        session_.device = selection_.device;
}

void CVarnelDlg::showCurrentDeviceInformation()
{
    const CurrentDevice &device = selection_.device;
    const DeviceCatalogueEntry entry = session_.catalogue.findByNumber(device.number);
    // For %s the name goes through UTF-8 bytes, and %04X pads the number, so device 0x1A shows as
    // 0x001A.
    const QString text = QString::asprintf("Current Device Name = %s\r\n\r\n", entry.name.toUtf8().constData())
                         + QString::asprintf("Current Device Number = 0x%04X\r\n\r\n", device.number)
                         + QStringLiteral("Current Device Version = %1\r\n\r\n").arg(versionText(device.version))
                         + QString::asprintf("Current Device Sector Size = %d[KB]\r\n\r\n", int(entry.sectorSizeKB))
                         + QString::asprintf("Current Device Flash Size = %d[KB]\r\n", int(entry.flashSizeKB));
    services_.prompter.message(text, QStringLiteral("Information"), Prompter::Icon::Information);
}

void CVarnelDlg::run()
{
    // Asking the box owns it, and another program its own operations, until the answer is in. The
    // box stays open after, and held with it: the open link keeps the lock the ticket lets go.
    // The window holds the ticket, not the worker: a loading that follows takes it over, so that
    // no other operation comes in between.
    if (!session_.chooseBoxOnce(services_.prompter)) {
        // If no box is chosen, an open job is dropped so the operator is back to free use.
        leaveJob();
        return;
    }
    askingTicket_ = session_.gate.tryEnter();
    if (!askingTicket_) {
        leaveJob();
        return;
    }
    // The worker answers with copies, which the GUI thread takes over; the selection stays as it
    // is meanwhile, and RUN keeps its focus.
    imageCombo_->setEnabled(false);
    // The image, device and box are copied into the lambda, which is mutable so identifyBox can
    // change its own device and box. Those copies are what gets posted back.
    worker_.start([this, image = selection_.image, device = selection_.device, box = box_](std::stop_token) mutable {
        WorkerPrompter prompter(bridge_, services_.prompter);
        const RunOutcome outcome =
            identifyBox(session_.exchange, prompter, session_.caption, session_.catalogue, image, device, box);
        bridge_.post([this, outcome, device, box] {
            // What follows starts operations of its own: the question's thread is gone first.
            worker_.join();
            // Moving the ticket into a local releases it when this callback ends, unless a case
            // hands it on or clears it first.
            OperationGate::Ticket ticket = std::move(askingTicket_);
            imageCombo_->setEnabled(true);
            selection_.device = device;
            session_.device = device;
            box_ = box;
            switch (outcome) {
            case RunOutcome::OpenDeviceWindow:
                // The box is given the selected device's name only when its reported device number
                // matches the selected one; otherwise it gets an empty name.
                session_.setBox(box_,
                                box_.deviceNumber == selection_.device.number ? selection_.device.name : QString());
                // The device window's operations take tickets of their own.
                ticket = {};
                openDeviceWindow();
                break;
            // The same ticket goes into loading, so the gate never opens between asking and
            // loading.
            case RunOutcome::LoadFirmware: startFirmwareLoading(std::move(ticket)); break;
            case RunOutcome::Stopped: leaveJob(); break;
            }
        });
    });
}

void CVarnelDlg::setLoading(bool loading)
{
    runButton_->setEnabled(!loading);
    imageCombo_->setEnabled(!loading);
}

void CVarnelDlg::startFirmwareLoading(OperationGate::Ticket ticket)
{
    setLoading(true);
    // The worker keeps the ticket until its thread ends. The image path is worked out here, on the
    // GUI thread.
    worker_.start(std::move(ticket), [this, image = selection_.image, device = selection_.device,
                                      path = imagePath(services_.paths.deviceFolder(), selection_.image.fileName),
                                      before = box_](std::stop_token stop) {
        WorkerPrompter prompter(bridge_, services_.prompter);
        // The stop token lets requestStop in closeEvent or the destructor end the loading early.
        const bool loaded = loadFirmwareImage(session_, prompter, display_, image, device, path, before, stop);
        bridge_.post([this, loaded] {
            // The device window starts operations of its own: the loading's thread, and with it
            // its ticket, is gone first.
            worker_.join();
            setLoading(false);
            if (loaded)
                openDeviceWindow();
            else
                leaveJob();
        });
    });
}

void CVarnelDlg::openDeviceWindow()
{
    // The NAND window returns at once, leaving any job untouched, since openJobFile refuses jobs
    // for NAND devices.
    if (selection_.device.isNand()) {
        nandWindow_->exec();
        return;
    }
    downloadWindow_->setImageFile(imagePath(services_.paths.deviceFolder(), selection_.image.fileName));
    if (job_)
        downloadWindow_->lockToJob(*job_);
    downloadWindow_->exec();
    // The job lasts until the download window closes, and then the operator's own selection comes
    // back.
    leaveJob();
}

void CVarnelDlg::chooseJobFile()
{
    const QString path = services_.files.openFile(QStringLiteral("Open Job"), QString(),
                                                  QStringLiteral("Job files(*%1);;모든파일(*.*)").arg(kJobFileSuffix));
    // An empty path means the chooser was cancelled.
    if (!path.isEmpty())
        openJobFile(path);
}

void CVarnelDlg::openJobFile(const QString &path)
{
    // A job opens as RUN starts, never over an operation that holds the box.
    if (busy() || job_)
        return;
    // The result holds either a refusal text or the opened job.
    auto opened = openJob(path);
    if (const QString *refusal = std::get_if<QString>(&opened)) {
        services_.prompter.message(*refusal, services_.paths.baseName, Prompter::Icon::Warning);
        return;
    }
    const OpenedJob &job = std::get<OpenedJob>(opened);
    // A job naming a box serial goes ahead only if that box can be chosen.
    if (job.job.boxSerial && !session_.chooseOnlyBox(*job.job.boxSerial, services_.prompter))
        return;
    job_ = job;
    // The job's image lives in its folder: it joins the list for as long as the job is open.
    const QString image = job.pathOf(job.job.image);
    // The operator's index is kept before the job's entry is added, so leaveJob and closeEvent can
    // go back to it.
    selectionBeforeJob_ = imageCombo_->currentIndex();
    selection_.images << image;
    imageCombo_->addItem(imageEntryText(QFileInfo(image).fileName()) + QStringLiteral(" — Job: ") + job.job.name);
    // Selecting the new last entry fires handleSelection, which sets selection_.image if the job's
    // image can be selected.
    imageCombo_->setCurrentIndex(imageCombo_->count() - 1);
    // If the image selected isn't the job's, the selection failed, and the job is dropped.
    if (selection_.image.fileName != image) {
        leaveJob();
        return;
    }
    if (selection_.device.isNand()) {
        services_.prompter.message(QStringLiteral("Job '%1' refused: its image is for the NAND device %2, and a job "
                                                  "programs chips in the download window.")
                                       .arg(job.job.name, selection_.device.name),
                                   services_.paths.baseName, Prompter::Icon::Warning);
        leaveJob();
        return;
    }
    // The job goes on the same way RUN would.
    run();
}

void CVarnelDlg::leaveJob()
{
    if (!job_)
        return;
    job_.reset();
    // The job's entry is always last, because openJobFile appends it.
    const int jobEntry = imageCombo_->count() - 1;
    {
        // Nothing was selected before: nothing to load again.
        const QSignalBlocker blocker(selectionBeforeJob_ < 0 ? imageCombo_ : nullptr);
        imageCombo_->setCurrentIndex(selectionBeforeJob_);
    }
    // The combo entry and the image are removed at the same index, which keeps the two lists in
    // step. For example, with three images and index 1 selected before, index 1 is restored and
    // entry 3 is removed from both.
    imageCombo_->removeItem(jobEntry);
    selection_.images.removeAt(jobEntry);
}

void CVarnelDlg::showFirstLine(const QString &text)
{
    line1_->setText(text);
}

void CVarnelDlg::showSecondLine(const QString &text)
{
    line2_->setText(text);
}

void CVarnelDlg::showCounter(const QString &text)
{
    counter_->setText(text);
}

void CVarnelDlg::showProgressRange(int maximum)
{
    progress_->setRange(0, maximum);
    // A new range always starts the bar empty.
    progress_->setValue(0);
}

void CVarnelDlg::showProgress(int position)
{
    progress_->setValue(position);
}

// The empty body keeps Esc and QDialog's cancel from ending the window. endCancelled calls
// QDialog::done directly for that reason.
void CVarnelDlg::reject()
{
    // Esc and the dialog's own cancel never end the main window; closing goes through closeEvent.
}

void CVarnelDlg::endCancelled()
{
    // With leaving_ set, any later closeEvent accepts at once, without saving the position or
    // selection.
    leaving_ = true;
    QDialog::done(QDialog::Rejected);
}

void CVarnelDlg::closeEvent(QCloseEvent *event)
{
    // A second close, or one after endCancelled, skips the saving and stopping below.
    if (leaving_) {
        event->accept();
        return;
    }
    leaving_ = true;
    savePosition();
    // A job's image is no selection to come back to.
    const int selected = job_ ? selectionBeforeJob_ : imageCombo_->currentIndex();
    session_.settings.writeInt(SettingsStore::kPreviousSetValue, "SelectedDev", selected);
    // The file name is stored with the index, and is empty for an index outside the list such as
    // -1.
    session_.settings.writeString(SettingsStore::kPreviousSetValue, kSelectedName,
                                  selected >= 0 && selected < selection_.images.size() ? selection_.images[selected]
                                                                                       : QString());
    // The worker is stopped and joined before the log closes, so a running operation can't write
    // to a closed log.
    worker_.requestStop();
    session_.driver.close();
    worker_.join();
    session_.log.close();
    event->accept();
    // QDialog::done ends the exec in CVarnelApp::run with Accepted.
    QDialog::done(QDialog::Accepted);
}
