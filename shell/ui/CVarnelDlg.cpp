#include "shell/ui/CVarnelDlg.h"

#include "link/BoxIdentity.h"
#include "shell/ui/VarnelDlgIds.h"
#include "kit/ControlId.h"
#include "shell/ui/AboutDialog.h"
#include "shell/ui/CBinFileInfo.h"
#include "programming/ui/CDownWindow.h"
#include "nand/ui/CNandFlashManagement.h"
#include "shell/CompanionLaunch.h"
#include "shell/DeviceInformation.h"
#include "shell/FirmwareLoader.h"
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
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {
// The selected image's file name, beside its index "SelectedDev".
constexpr const char *kSelectedName = "SelectedDevName";
} // namespace

CVarnelDlg::CVarnelDlg(Services services, QWidget *parent)
    : QDialog(parent), services_(std::move(services)), settings_(services_.paths.baseName)
{
    driver_.holdBoxWith(&boxLock_);
    gate_.shareBox(&boxLock_, [this](const QString &refusal) {
        services_.prompter.message(refusal, services_.paths.baseName, Prompter::Icon::Warning);
    });
    workbench_ = std::make_unique<Workbench>(Workbench{driver_, log_, services_.prompter, services_.files, gate_,
                                                       settings_, selection_.device, services_.paths.baseName});
    if (!services_.recordsFolder.isEmpty())
        workbench_->records = &records_.emplace(services_.recordsFolder);
    buildWindow();
}

CVarnelDlg::~CVarnelDlg()
{
    qApp->removeEventFilter(this);
    worker_.requestStop();
    driver_.close();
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
    imageCombo_->setEditable(true);
    imageCombo_->setInsertPolicy(QComboBox::NoInsert);
    runButton_ = withId(new QPushButton(QStringLiteral("RUN"), selection), VarnelDlgId::Run, QStringLiteral("RUN"));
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
    progress_->setTextVisible(false);

    auto *column = new QVBoxLayout(this);
    column->addWidget(selection);
    column->addWidget(message);
    column->addWidget(counter_);
    column->addWidget(progress_);
    buildMenu();

    setWindowIcon(programIcon());
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Varnel 정보(&A)..."), this, &CVarnelDlg::showAbout);
        menu.exec(mapToGlobal(at));
    });
}

void CVarnelDlg::buildMenu()
{
    auto *bar = new QMenuBar(this);
    auto addCommand = [this](QMenu *menu, const QString &text, VarnelDlgId id, auto handler) {
        QAction *action = withId(menu->addAction(text), id);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    QMenu *info = bar->addMenu(QStringLiteral("Info"));
    addCommand(info, QStringLiteral("Current Device Information"), VarnelDlgId::CurrentDeviceInformation,
               &CVarnelDlg::showCurrentDeviceInformation);
    addCommand(info, QStringLiteral("All Device Information"), VarnelDlgId::AllDeviceInformation, [this] {
        CBinFileInfo view(collectDeviceInformation(imageContext(), selection_.images, catalogue_), this);
        view.exec();
    });
    QMenu *help = bar->addMenu(QStringLiteral("Help"));
    addCommand(help, QStringLiteral("About Varnel"), VarnelDlgId::AboutVarnel, &CVarnelDlg::showAbout);
    addCommand(help, QStringLiteral("Update Check"), VarnelDlgId::UpdateCheck, [this] {
        // An update ends Varnel, which must never happen while loading writes the box's flash.
        const OperationGate::Ticket ticket = gate_.tryEnterWithoutBox();
        if (!ticket) {
            services_.prompter.message(QStringLiteral("Firmware is being loaded into the box.\r\n"
                                                      "Choose Update Check again when loading has ended."),
                                       services_.paths.baseName);
            return;
        }
        const UpdateOutcome outcome =
            runUpdateCheck(*workbench_, services_.paths.programPath, services_.paths.programFolder, this);
        if (outcome == UpdateOutcome::EndAsCancelled)
            endCancelled();
    });
    layout()->setMenuBar(bar);
}

bool CVarnelDlg::initialise()
{
    counter_->setText(QStringLiteral("0/0[byte]"));

    const bool bound = driver_.bind(services_.paths.programFolder, services_.driverOverride);
    if (!bound)
        services_.prompter.message(driver_.lookedFor() + QString::fromUtf8(kDriverFailure), QStringLiteral("Error"));

    downloadWindow_ = std::make_unique<CDownWindow>(*workbench_, this);
    nandWindow_ = std::make_unique<CNandFlashManagement>(*workbench_, this);

    if (!log_.open(services_.paths.logPath))
        services_.prompter.message(QStringLiteral("The log file can't be created:\n%1\nVarnel runs on without a log.")
                                       .arg(services_.paths.logPath),
                                   services_.paths.baseName, Prompter::Icon::Warning);
    restorePosition();

    const ImageContext images = imageContext();
    if (!scanImages(images, selection_.images))
        services_.prompter.message(QStringLiteral("Device Writing Binary File Find Error!"), services_.paths.baseName);
    for (const QString &image : std::as_const(selection_.images))
        imageCombo_->addItem(imageEntryText(image));
    imageCombo_->setCurrentIndex(restoredSelection(
        settings_.readInt(SettingsStore::kPreviousSetValue, "SelectedDev", 0),
        settings_.readString(SettingsStore::kPreviousSetValue, kSelectedName, QString()), selection_.images));
    if (!catalogue_.load(services_.paths.programPath, services_.prompter))
        services_.prompter.message(QStringLiteral("Load Device List Fail!"), services_.paths.baseName);
    handleSelection();
    connect(imageCombo_, &QComboBox::currentIndexChanged, this, &CVarnelDlg::handleSelection);

    loadAccelerators();
    return bound;
}

void CVarnelDlg::restorePosition()
{
    const QPoint saved(settings_.readInt(SettingsStore::kInitialization, "HorizPos", 0),
                       settings_.readInt(SettingsStore::kInitialization, "VertPos", 0));
    move(placeOnScreen(saved, sizeHint()));
}

void CVarnelDlg::savePosition()
{
    // The normal rectangle, also when the window is minimized or maximized.
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : client;
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                           frame.bottom() - client.bottom());
    const QRect outer = normal.marginsAdded(margins);
    settings_.writeInts(
        SettingsStore::kInitialization,
        {{"VertPos", outer.top()}, {"HorizPos", outer.left()}, {"Height", outer.height()}, {"Width", outer.width()}});
}

void CVarnelDlg::loadAccelerators()
{
    auto addAccelerator = [this](const QKeySequence &keys, VarnelDlgId id, auto handler) {
        auto *action = withId(new QAction(this), id);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, handler);
        addAction(action);
    };
    addAccelerator(QKeySequence(Qt::Key_F12), VarnelDlgId::About, &CVarnelDlg::showAbout);
    addAccelerator(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_F12), VarnelDlgId::CompanionLaunch, [this] {
        // Never in the middle of loading firmware into the box.
        if (busy())
            return;
        if (launchCompanion({services_.paths.programPath, QDir::currentPath(), services_.paths.baseName,
                             services_.prompter, startDetachedProgram}))
            endCancelled();
    });
    qApp->installEventFilter(this);
    acceleratorsLoaded_ = true;
}

bool CVarnelDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QDialog::eventFilter(watched, event);
    auto *widget = qobject_cast<QWidget *>(watched);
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
    return ImageContext{
        services_.paths.deviceFolder(), services_.paths.baseName, services_.prompter, log_, display_, workAside};
}

void CVarnelDlg::handleSelection()
{
    selectImage(imageContext(), imageCombo_->currentIndex(), catalogue_, selection_);
}

void CVarnelDlg::showCurrentDeviceInformation()
{
    const CurrentDevice &device = selection_.device;
    const DeviceCatalogueEntry entry = catalogue_.findByNumber(device.number);
    const QString text = QString::asprintf("Current Device Name = %s\r\n\r\n", entry.name.toUtf8().constData())
                         + QString::asprintf("Current Device Number = 0x%04X\r\n\r\n", device.number)
                         + QStringLiteral("Current Device Version = %1\r\n\r\n").arg(versionText(device.version))
                         + QString::asprintf("Current Device Sector Size = %d[KB]\r\n\r\n", int(entry.sectorSizeKB))
                         + QString::asprintf("Current Device Flash Size = %d[KB]\r\n", int(entry.flashSizeKB));
    services_.prompter.message(text, QStringLiteral("Information"), Prompter::Icon::Information);
}

void CVarnelDlg::run()
{
    RunOutcome outcome = RunOutcome::Stopped;
    {
        // Loading owns the box until it ends, and another program its own operations. The box
        // stays open after, and held with it: the open link keeps the lock the ticket lets go.
        const OperationGate::Ticket ticket = gate_.tryEnter();
        if (!ticket)
            return;
        outcome = identifyBox(exchange_, services_.prompter, services_.paths.baseName, catalogue_, selection_.image,
                              selection_.device, box_);
    }
    switch (outcome) {
    case RunOutcome::OpenDeviceWindow:
        workbench_->box =
            ConfirmedBox{box_, box_.deviceNumber == selection_.device.number ? selection_.device.name : QString()};
        openDeviceWindow();
        break;
    case RunOutcome::LoadFirmware: startFirmwareLoading(); break;
    case RunOutcome::Stopped: break;
    }
}

void CVarnelDlg::setLoading(bool loading)
{
    runButton_->setEnabled(!loading);
    imageCombo_->setEnabled(!loading);
}

void CVarnelDlg::startFirmwareLoading()
{
    OperationGate::Ticket ticket = gate_.tryEnter();
    if (!ticket)
        return;
    setLoading(true);
    const QByteArray image = selection_.image.bytes;
    RunRecord record;
    record.start = QDateTime::currentDateTime();
    record.operation = QStringLiteral("Firmware Loading");
    const CurrentDevice &device = selection_.device;
    record.image = RunRecord::Device{device.number, device.name, versionText(device.version)};
    // What the box ran before; the catalogue may not know its device, so it goes by number.
    record.box = RunRecord::Device{box_.deviceNumber, QString(), versionText(box_.firmwareVersion)};
    record.files.append({services_.paths.deviceFolder() + QLatin1Char('/') + selection_.image.fileName, image.size(), 0,
                         checksum::update(checksum::kInitial, image.constData(), size_t(image.size()))});
    worker_.start(std::move(ticket), [this, image, record = std::move(record)](std::stop_token stop) mutable {
        WorkerPrompter prompter(bridge_, services_.prompter);
        FirmwareLoader loader(exchange_, prompter, services_.paths.baseName, display_);
        const bool loaded = loader.load(image, stop);
        if (records_) {
            record.end = QDateTime::currentDateTime();
            record.bytes = loaded ? image.size() : 0;
            record.ending = stop.stop_requested() ? RunRecord::Ending::Stopped
                            : loaded              ? RunRecord::Ending::Finished
                                                  : RunRecord::Ending::Failed;
            if (const auto error = records_->keep(record)) {
                log_.print("%s\r\n", error->toUtf8().constData());
                if (!stop.stop_requested())
                    prompter.message(*error, services_.paths.baseName);
            }
        }
        bridge_.post([this, loaded] {
            // The device window starts operations of its own: the loading's thread, and with it
            // its ticket, is gone first.
            worker_.join();
            setLoading(false);
            if (loaded) {
                const CurrentDevice &device = selection_.device;
                workbench_->box = ConfirmedBox{{device.number, device.version}, device.name};
                openDeviceWindow();
            }
        });
    });
}

void CVarnelDlg::openDeviceWindow()
{
    QDialog *window = selection_.device.isNand() ? nandWindow_.get() : downloadWindow_.get();
    window->exec();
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
    progress_->setValue(0);
}

void CVarnelDlg::showProgress(int position)
{
    progress_->setValue(position);
}

void CVarnelDlg::reject()
{
    // Esc and the dialog's own cancel never end the main window; closing goes through closeEvent.
}

void CVarnelDlg::endCancelled()
{
    leaving_ = true;
    QDialog::done(QDialog::Rejected);
}

void CVarnelDlg::closeEvent(QCloseEvent *event)
{
    if (leaving_) {
        event->accept();
        return;
    }
    leaving_ = true;
    savePosition();
    const int selected = imageCombo_->currentIndex();
    settings_.writeInt(SettingsStore::kPreviousSetValue, "SelectedDev", selected);
    settings_.writeString(SettingsStore::kPreviousSetValue, kSelectedName,
                          selected >= 0 && selected < selection_.images.size() ? selection_.images[selected]
                                                                               : QString());
    worker_.requestStop();
    driver_.close();
    worker_.join();
    log_.close();
    event->accept();
    QDialog::done(QDialog::Accepted);
}
