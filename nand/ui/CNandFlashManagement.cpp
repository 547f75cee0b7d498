/*
 * The NAND flash window: it builds the controls, keeps NandState across showings and runs each
 * operation on a worker thread. A button handler takes a ticket from the session's gate and greys
 * the controls. It then calls start, which reads the fields into NandInputs, begins the run record
 * and hands a NandJob to the worker. The worker runs the operation and clears running_ when done.
 * Operations report back through view_, built on this window and its GuiBridge; an ending calls
 * restoreControls to bring the controls back by its kind. Closing, Esc and reject go through
 * mayStop and stopOperation.
 */
#include "link/BoxIdentity.h"
#include "nand/ui/CNandFlashManagement.h"

#include "catalogue/ImageHeader.h"
#include "nand/ui/CBadBlkList.h"
#include "nand/ui/NandFlashManagementIds.h"
#include "nand/ui/CReadNdFlash.h"
#include "firmware-file/DownloadImage.h"
#include "nand/DownloadPreparation.h"
#include "nand/NandRecord.h"

#include "kit/ControlId.h"
#include "kit/MaskedField.h"
#include "kit/ResultLabel.h"
#include "kit/StopQuestion.h"
#include "kit/TextProgressBar.h"
#include "records/ui/RunHistoryDialog.h"
#include "session/Session.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
using Id = NandFlashManagementId;

// The button's text doubles as its name for withId.
QPushButton *makeButton(QWidget *parent, Id id, const QString &text)
{
    return withId(new QPushButton(text, parent), id, text);
}

QLineEdit *makeField(QWidget *parent, Id id, const QString &name, bool centred = true)
{
    auto *field = withId(new QLineEdit(parent), id, name);
    // Centred by default; the file name fields pass false and stay left-aligned.
    if (centred)
        field->setAlignment(Qt::AlignCenter);
    return field;
}

MaskedField *makeDigits(QWidget *parent, Id id, const QString &name)
{
    auto *field = withId(new MaskedField(parent), id, name);
    field->setAlignment(Qt::AlignCenter);
    return field;
}

QCheckBox *makeCheck(QWidget *parent, Id id, const QString &name)
{
    return withId(new QCheckBox(parent), id, name);
}

void setFiveDigits(MaskedField *field)
{
    field->setMask(QStringLiteral("99999"), QStringLiteral("_____"), QStringLiteral("00000"));
}

void setFourDigits(MaskedField *field)
{
    field->setMask(QStringLiteral("9999"), QStringLiteral("____"), QStringLiteral("0000"));
}

// promptNumber is read in base 10 and capped at 99999, so the int never overflows and any larger
// reading becomes 99999.
int fieldValue(const MaskedField *field)
{
    return int(std::min<quint64>(field->promptNumber(10), 99999));
}
} // namespace

CNandFlashManagement::CNandFlashManagement(Session &session, WindowSeams seams, QWidget *parent)
    : QDialog(parent), session_(session), seams_(seams), bridge_(new GuiBridge(this)),
      exchange_(session.driver, session.log), view_(*this, *bridge_, seams.prompter, session.caption),
      badList_(new CBadBlkList(this)), worker_(*bridge_)
{
    withId(this, Id::Dialog);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(10);
    setFont(font);
    // Controls are made once here; their starting states are set at each showing by initialise.
    buildControls();
}

CNandFlashManagement::~CNandFlashManagement()
{
    // Stops and joins any running operation before the members it uses are destroyed.
    stopOperation();
}

void CNandFlashManagement::buildControls()
{
    auto *layout = new QVBoxLayout(this);

    auto *info = new QGroupBox(QStringLiteral("NAND Flash Information"), this);
    auto *infoGrid = new QGridLayout(info);
    const QString infoLabels[] = {QStringLiteral("Device(Manufacture) Name :"), QStringLiteral("Total Block Count :"),
                                  QStringLiteral("Block Size :"), QStringLiteral("Bad Block Count :"),
                                  QStringLiteral("FAT Start Block Number :")};
    // Pointers to the member fields, so one loop makes and places all five. The order matches
    // infoLabels and infoIds.
    QLineEdit **infoFields[] = {&deviceName_, &totalBlocks_, &blockSize_, &badBlockCount_, &fatStart_};
    const Id infoIds[] = {Id::DeviceName, Id::TotalBlocks, Id::BlockSize, Id::BadBlockCount, Id::FatStartBlock};
    for (int i = 0; i < 5; ++i) {
        *infoFields[i] = makeField(info, infoIds[i], infoLabels[i]);
        (*infoFields[i])->setReadOnly(true);
        infoGrid->addWidget(new QLabel(infoLabels[i], info), i, 0);
        infoGrid->addWidget(*infoFields[i], i, 1);
    }
    readBadBlock_ = makeButton(info, Id::ReadBadBlock, QStringLiteral("Read Bad Block"));
    refresh_ = makeButton(info, Id::Refresh, QStringLiteral("Refresh"));
    // Read Bad Block sits on the Bad Block Count row (3) and Refresh on the FAT row (4).
    infoGrid->addWidget(readBadBlock_, 3, 2);
    infoGrid->addWidget(refresh_, 4, 2);
    layout->addWidget(info);

    auto *files = new QGroupBox(QStringLiteral("Download Files"), this);
    auto *filesGrid = new QGridLayout(files);
    filesGrid->addWidget(new QLabel(QStringLiteral("Down Start Block"), files), 0, 3);
    filesGrid->addWidget(new QLabel(QStringLiteral("Size[byte]"), files), 0, 4);
    const Id openIds[] = {Id::OpenFile1, Id::OpenFile2, Id::OpenFile3},
             nameIds[] = {Id::File1Name, Id::File2Name, Id::File3Name},
             checkIds[] = {Id::File1Check, Id::File2Check, Id::File3Check},
             startIds[] = {Id::File1StartBlock, Id::File2StartBlock, Id::File3StartBlock},
             sizeIds[] = {Id::File1Size, Id::File2Size, Id::File3Size};
    for (int k = 0; k < 3; ++k) {
        const QString file = QStringLiteral("File%1").arg(k + 1);
        fileCheck_[k] = makeCheck(files, checkIds[k], file);
        openFile_[k] = makeButton(files, openIds[k], QStringLiteral("Open ") + file);
        fileName_[k] = makeField(files, nameIds[k], file, false);
        startBlock_[k] = makeDigits(files, startIds[k], QStringLiteral("Down Start Block ") + file);
        fileSize_[k] = makeField(files, sizeIds[k], QStringLiteral("Size[byte] ") + file);
        fileSize_[k]->setReadOnly(true);
        filesGrid->addWidget(fileCheck_[k], k + 1, 0);
        filesGrid->addWidget(openFile_[k], k + 1, 1);
        filesGrid->addWidget(fileName_[k], k + 1, 2);
        filesGrid->addWidget(startBlock_[k], k + 1, 3);
        filesGrid->addWidget(fileSize_[k], k + 1, 4);
        // k is captured by value, so each row's check and open button act on their own row.
        connect(fileCheck_[k], &QCheckBox::clicked, this, [this, k] { applyRowRule(k); });
        connect(openFile_[k], &QPushButton::clicked, this, [this, k] { chooseFile(k); });
    }
    filesGrid->setColumnStretch(2, 1);
    layout->addWidget(files);

    auto *actions = new QHBoxLayout;
    auto *fat = new QGroupBox(QStringLiteral("FAT Start Block Number"), this);
    auto *fatRow = new QHBoxLayout(fat);
    fatCheck_ = makeCheck(fat, Id::WriteFatStartBlock, fat->title());
    fatField_ = makeDigits(fat, Id::FatStartBlockToWrite, fat->title());
    download_ = makeButton(fat, Id::Download, QStringLiteral("Download"));
    fatRow->addWidget(fatCheck_);
    fatRow->addWidget(fatField_);
    fatRow->addWidget(download_);
    // Toggling the FAT box enables or greys only the FAT field; the Download button is left alone.
    connect(fatCheck_, &QCheckBox::clicked, this, &CNandFlashManagement::applyFatRule);
    actions->addWidget(fat);

    auto *eraseBox = new QGroupBox(QStringLiteral("NAND Flash Erase"), this);
    auto *eraseRow = new QHBoxLayout(eraseBox);
    eraseFirst_ = makeDigits(eraseBox, Id::EraseFirst, QStringLiteral("Range(Block) from"));
    eraseLast_ = makeDigits(eraseBox, Id::EraseLast, QStringLiteral("Range(Block) to"));
    erase_ = makeButton(eraseBox, Id::Erase, QStringLiteral("Erase"));
    eraseRow->addWidget(new QLabel(QStringLiteral("Range(Block) :"), eraseBox));
    eraseRow->addWidget(eraseFirst_);
    eraseRow->addWidget(new QLabel(QStringLiteral("~"), eraseBox));
    eraseRow->addWidget(eraseLast_);
    eraseRow->addWidget(erase_);
    actions->addWidget(eraseBox);

    auto *eraseAllBox = new QGroupBox(QStringLiteral("NAND Flash Erase All"), this);
    auto *eraseAllRow = new QHBoxLayout(eraseAllBox);
    eraseAll_ = makeButton(eraseAllBox, Id::EraseAll, QStringLiteral("Erase All"));
    eraseAllRow->addWidget(eraseAll_);
    actions->addWidget(eraseAllBox);
    layout->addLayout(actions);

    auto *readBox = new QGroupBox(QStringLiteral("NAND Flash Read(Block)"), this);
    auto *readRow = new QHBoxLayout(readBox);
    auto *readStartBox = new QGroupBox(QStringLiteral("Start Block Numer"), readBox);
    auto *readCountBox = new QGroupBox(QStringLiteral("Read Count(Block)"), readBox);
    // Each group box's title doubles as its field's name.
    readFirst_ = makeDigits(readStartBox, Id::ReadStartBlock, readStartBox->title());
    readCount_ = makeDigits(readCountBox, Id::ReadCount, readCountBox->title());
    (new QHBoxLayout(readStartBox))->addWidget(readFirst_);
    (new QHBoxLayout(readCountBox))->addWidget(readCount_);
    readBlock_ = makeButton(readBox, Id::ReadBlock, QStringLiteral("Read Block"));
    readRow->addWidget(readStartBox);
    readRow->addWidget(readCountBox);
    readRow->addWidget(readBlock_);
    layout->addWidget(readBox);

    status_ = new ResultLabel(QStringLiteral("Static"), QStringLiteral("Status"), this);
    withId(status_, Id::Status);
    // The longest texts the operations show, with block numbers of five digits.
    status_->reserveRoomFor(
        ResultLabel::everyDigit(QStringLiteral("File# Download stopped at Bad Block <#####>"))
        << ResultLabel::everyDigit(QStringLiteral("NAND Flash Block Erase Complete! (##### bad blocks skipped)"))
        << ResultLabel::everyDigit(QStringLiteral("NAND Flash Erase All Complete! (##### bad blocks skipped)"))
        << ResultLabel::everyDigit(QStringLiteral("FAT Start Block Number <0x####> Writing"), u"0123456789abcdef"));
    progress_ = new TextProgressBar(this);
    withId(progress_, Id::Progress, QStringLiteral("Progress"));
    auto *runHistory = makeButton(this, Id::RunHistory, QStringLiteral("Run History"));
    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(status_, 1);
    statusRow->addWidget(runHistory);
    layout->addLayout(statusRow);
    layout->addWidget(progress_);

    connect(refresh_, &QPushButton::clicked, this, &CNandFlashManagement::onRefresh);
    connect(readBadBlock_, &QPushButton::clicked, this, &CNandFlashManagement::onReadBadBlocks);
    connect(download_, &QPushButton::clicked, this, &CNandFlashManagement::onDownload);
    connect(erase_, &QPushButton::clicked, this, &CNandFlashManagement::onErase);
    connect(eraseAll_, &QPushButton::clicked, this, &CNandFlashManagement::onEraseAll);
    connect(readBlock_, &QPushButton::clicked, this, &CNandFlashManagement::onReadBlocks);
    // Run History is kept out of setOperationControlsEnabled, so it stays usable while an
    // operation runs.
    connect(runHistory, &QPushButton::clicked, this, [this] { RunHistoryDialog::open(session_, seams_, this); });
}

void CNandFlashManagement::showEvent(QShowEvent *event)
{
    // Only a show the program asks for resets the window. A spontaneous one from the window
    // system, such as restoring a minimised window, keeps the controls as they are.
    if (!event->spontaneous())
        initialise();
    QDialog::showEvent(event);
}

void CNandFlashManagement::initialise()
{
    // Names come from state_, which outlives the window's showings, so chosen files survive
    // closing and reopening.
    for (int k = 0; k < 3; ++k)
        fileName_[k]->setText(state_.fileSlots[k].name);
    // A fresh read view is made at each showing, replacing the one before.
    readView_ = std::make_unique<CReadNdFlash>(seams_.prompter, seams_.files, session_.caption, this);
    setStatusText(QStringLiteral("Ready!"));
    progress_->setBarColor(QColor(0, 0, 0x99));
    progress_->setBackgroundColor(Qt::white);
    resetProgressBar();
    // The information is shown afresh by the next Refresh.
    for (QLineEdit *field : {deviceName_, totalBlocks_, blockSize_, badBlockCount_, fatStart_})
        field->clear();
    // Until information is read, only Refresh and Erase All are enabled; a successful Refresh's
    // ending enables the rest.
    for (QWidget *w : std::initializer_list<QWidget *>{readBadBlock_, readBlock_, readFirst_, readCount_, download_,
                                                       erase_, eraseFirst_, eraseLast_})
        w->setEnabled(false);
    refresh_->setEnabled(true);
    eraseAll_->setEnabled(true);
    // Start, read and FAT fields take five digits and the erase range four, so the window can name
    // no erase block above 9999.
    for (MaskedField *field : {readFirst_, readCount_, startBlock_[0], startBlock_[1], startBlock_[2]})
        setFiveDigits(field);
    for (int k = 0; k < 3; ++k) {
        // A row with a chosen path has its size read again, so a file changed on disk shows its
        // new length.
        if (state_.fileSlots[k].path.isEmpty())
            fileSize_[k]->clear();
        else
            showFileSize(k);
    }
    setFiveDigits(fatField_);
    setFourDigits(eraseFirst_);
    setFourDigits(eraseLast_);
    // Files 1 and 2 start checked, and File3 and the FAT box unchecked. The rules below then
    // enable or grey the row fields to match.
    fileCheck_[0]->setChecked(true);
    fileCheck_[1]->setChecked(true);
    fileCheck_[2]->setChecked(false);
    fatCheck_->setChecked(false);
    for (int k = 0; k < 3; ++k)
        applyRowRule(k);
    applyFatRule();
    // The checks stay grey until an operation's ending enables them with the other controls.
    for (QCheckBox *check : {fileCheck_[0], fileCheck_[1], fileCheck_[2], fatCheck_})
        check->setEnabled(false);
    const CurrentDevice &device = session_.device;
    setWindowTitle(QStringLiteral(" \u2605 NAND Flash Management for [") + device.name + QStringLiteral("]")
                   + QStringLiteral(" - Version ") + versionText(device.version));
}

void CNandFlashManagement::applyRowRule(int row)
{
    const bool on = fileCheck_[row]->isChecked();
    // An unchecked row greys its name, open button and start block; its size is left as shown.
    fileName_[row]->setEnabled(on);
    openFile_[row]->setEnabled(on);
    startBlock_[row]->setEnabled(on);
}

void CNandFlashManagement::applyFatRule()
{
    fatField_->setEnabled(fatCheck_->isChecked());
}

void CNandFlashManagement::setOperationControlsEnabled(bool enabled)
{
    // Every operation control and check changes together; Run History is not in the list.
    for (QWidget *w : std::initializer_list<QWidget *>{readBlock_, readFirst_, readCount_, download_, erase_,
                                                       eraseFirst_, eraseLast_, eraseAll_, readBadBlock_, fileCheck_[0],
                                                       fileCheck_[1], fileCheck_[2], fatCheck_, refresh_})
        w->setEnabled(enabled);
}

void CNandFlashManagement::restoreControls(NandView::Restore kind)
{
    switch (kind) {
    case NandView::Restore::Full:
    case NandView::Restore::InfoSuccess:
        setOperationControlsEnabled(true);
        // Read Bad Block comes back only when the last count found bad blocks.
        readBadBlock_->setEnabled(state_.hasBadBlocks);
        // The row and FAT rules run after everything has been enabled, so unchecked rows and the
        // FAT field go grey again.
        for (int k = 0; k < 3; ++k)
            applyRowRule(k);
        applyFatRule();
        break;
    // After a failed information step only Refresh comes back; the other controls stay grey.
    case NandView::Restore::InfoFailure: refresh_->setEnabled(true); break;
    // Only the button that onReadBadBlocks greyed is given back.
    case NandView::Restore::AfterBadBlockRead: readBadBlock_->setEnabled(true); break;
    }
}

void CNandFlashManagement::showFileSize(int row)
{
    // Only a regular file is opened: a pipe or a device could block the window. Its whole
    // length is shown, so a file too large to download does not pass for a small one.
    const QString &path = state_.fileSlots[row].path;
    // A record file goes down as its image, so that is the size shown; a refused one shows 0
    // and is named at Download.
    if (firmware::formatOfFile(path) != firmware::Format::Bin) {
        const firmware::Loaded loaded = firmware::load(path);
        fileSize_[row]->setText(loaded.image ? QString::number(loaded.image->bytes.size()) : QStringLiteral("0"));
        return;
    }
    QFile file(path);
    const bool readable = QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
    // file.size() gives the full 64-bit length; a file that is not regular or cannot be opened
    // shows 0.
    fileSize_[row]->setText(readable ? QString::number(file.size()) : QStringLiteral("0"));
}

void CNandFlashManagement::chooseFile(int row)
{
    // Typed names are saved into state_ first, because the loop at the end writes every row's name
    // back from it.
    for (int k = 0; k < 3; ++k)
        state_.fileSlots[k].name = fileName_[k]->text();
    const QString path = seams_.files.openFile(QStringLiteral("Open"), QString(),
                                               QString::fromUtf8(firmware::kFileFilter)
                                                   + QStringLiteral(";;bin 파일(*.bin);;모든파일(*.*)"));
    // A cancelled dialog returns an empty path and leaves the slot unchanged.
    if (path.isEmpty())
        return;
    NandFileSlot &slot = state_.fileSlots[row];
    slot.name = QFileInfo(path).fileName();
    // The absolute path is stored, so later loads do not depend on the working directory.
    slot.path = QFileInfo(path).absoluteFilePath();
    showFileSize(row);
    for (int k = 0; k < 3; ++k)
        fileName_[k]->setText(state_.fileSlots[k].name);
}

void CNandFlashManagement::setStatusText(const QString &text)
{
    status_->setText(text);
}

void CNandFlashManagement::resetProgressBar()
{
    // The 0 to 100 range matches the percentages nandPercent gives.
    progress_->setRange(0, 100);
    progress_->setStep(1);
    progress_->setValue(0);
    progress_->setTextVisible(true);
}

void CNandFlashManagement::setProgressValue(int percent)
{
    progress_->setValue(percent);
}

void CNandFlashManagement::showInformation(const QString &deviceName, int32_t blockSize, int32_t totalBlocks)
{
    deviceName_->setText(deviceName);
    blockSize_->setText(QString::asprintf("%d byte", blockSize));
    totalBlocks_->setText(QString::asprintf("%d", totalBlocks));
}

void CNandFlashManagement::showBadBlockCount(int32_t count)
{
    badBlockCount_->setText(QString::asprintf("%d", count));
}

void CNandFlashManagement::showFatStartBlock(int32_t block)
{
    fatStart_->setText(QString::asprintf("%d", block));
    // The FAT field gets the block as its prompt, padded to five digits: block 42 shows as 00042.
    fatField_->setPromptText(QString::asprintf("%05d", block));
}

void CNandFlashManagement::showBlockReadView(std::shared_ptr<const uint8_t[]> data, int64_t size)
{
    // With no read view made yet, the data is not shown.
    if (readView_)
        readView_->showData(std::move(data), size);
}

void CNandFlashManagement::showBadBlockList(int32_t count, const std::vector<int32_t> &blocks)
{
    badList_->showList(count, blocks);
}

NandInputs CNandFlashManagement::readInputs() const
{
    NandInputs in;
    for (int k = 0; k < 3; ++k) {
        in.fileChecked[k] = fileCheck_[k]->isChecked();
        // Each start block is read through fieldValue, so it is always 0 to 99999.
        in.fileStartBlock[k] = fieldValue(startBlock_[k]);
    }
    in.fatChecked = fatCheck_->isChecked();
    in.fatStartBlock = fieldValue(fatField_);
    in.eraseFirst = fieldValue(eraseFirst_);
    in.eraseLast = fieldValue(eraseLast_);
    in.readFirst = fieldValue(readFirst_);
    in.readCount = fieldValue(readCount_);
    return in;
}

void CNandFlashManagement::start(OperationGate::Ticket ticket, NandOperation operation)
{
    // Set on the window's thread before the worker starts and cleared by the worker at its end, so
    // mayStop and stopOperation see the run from the moment it is handed over.
    running_ = true;
    // The job holds references to exchange_, state_, view_ and the session's records. The inputs
    // are a copy, so field edits made during the run do not reach it. Its stop token starts empty.
    NandJob job{exchange_, state_, view_, readInputs(), {}, session_.box, session_.records};
    // The record is begun here, before the worker can change state_, so it sees the inputs and
    // files as they were at the click.
    beginNandRecord(job, operation, session_.device);
    // The job is moved into the lambda, so it lives as long as the worker's run. Its stop token is
    // the worker's own.
    worker_.start(std::move(ticket), [this, operation, job = std::move(job)](std::stop_token stop) mutable {
        job.stop = std::move(stop);
        runNandOperation(operation, job);
        running_ = false;
    });
}

void CNandFlashManagement::onRefresh()
{
    // No ticket means another operation holds the gate; the click does nothing.
    OperationGate::Ticket ticket = session_.gate.tryEnter();
    if (!ticket)
        return;
    setOperationControlsEnabled(false);
    start(std::move(ticket), NandOperation::Refresh);
}

void CNandFlashManagement::onReadBadBlocks()
{
    // Only this button goes grey; the gate keeps the others from starting meanwhile.
    OperationGate::Ticket ticket = session_.gate.tryEnter();
    if (!ticket)
        return;
    readBadBlock_->setEnabled(false);
    start(std::move(ticket), NandOperation::ReadBadBlocks);
}

void CNandFlashManagement::onDownload()
{
    OperationGate::Ticket ticket = session_.gate.tryEnter();
    if (!ticket)
        return;
    const std::array<bool, 3> checked{fileCheck_[0]->isChecked(), fileCheck_[1]->isChecked(),
                                      fileCheck_[2]->isChecked()};
    // Files are prepared on the window's thread before anything starts. A non-empty refusal is
    // shown and nothing starts, with the controls left enabled.
    const QString refusal = prepareNandDownload(state_, checked, fatCheck_->isChecked());
    if (!refusal.isEmpty()) {
        seams_.prompter.message(refusal, session_.caption);
        return;
    }
    setOperationControlsEnabled(false);
    start(std::move(ticket), NandOperation::Download);
}

void CNandFlashManagement::onErase()
{
    OperationGate::Ticket ticket = session_.gate.tryEnter();
    if (!ticket)
        return;
    // Declining the question returns with nothing started and the controls unchanged.
    if (!seams_.prompter.askYes(QStringLiteral("Are you sure of erasing NAND Flash?"), session_.caption))
        return;
    setOperationControlsEnabled(false);
    start(std::move(ticket), NandOperation::EraseRange);
}

void CNandFlashManagement::onEraseAll()
{
    OperationGate::Ticket ticket = session_.gate.tryEnter();
    if (!ticket)
        return;
    if (!seams_.prompter.askYes(QStringLiteral("Are you sure of erasing NAND Flash(All Erase)?"), session_.caption))
        return;
    setOperationControlsEnabled(false);
    start(std::move(ticket), NandOperation::EraseAll);
}

void CNandFlashManagement::onReadBlocks()
{
    OperationGate::Ticket ticket = session_.gate.tryEnter();
    if (!ticket)
        return;
    setOperationControlsEnabled(false);
    start(std::move(ticket), NandOperation::ReadBlocks);
}

void CNandFlashManagement::stopOperation()
{
    // Stop first, so the operation's ending knows it was stopped and not failed by the closed link.
    worker_.requestStop();
    // The driver is closed only while an operation runs, ending its link to the box before join
    // waits for the worker.
    if (running_)
        session_.driver.close();
    worker_.join();
}

bool CNandFlashManagement::mayStop()
{
    // With nothing running, the window closes without asking; otherwise the operator must confirm.
    return !running_ || confirmStopAndClose(seams_.prompter, session_.caption);
}

void CNandFlashManagement::closeEvent(QCloseEvent *event)
{
    // A declined stop keeps the window open and the operation running.
    if (!mayStop()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CNandFlashManagement::keyPressEvent(QKeyEvent *event)
{
    // Esc closes the window as its close box does, asking first while an operation runs.
    if (event->key() == Qt::Key_Escape && !mayStop()) {
        // Accepting the key without calling QDialog keeps Esc from reaching reject.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CNandFlashManagement::reject()
{
    // reject is reached from Esc and from QDialog's close handling. It stops and joins the worker
    // before the dialog is dismissed.
    stopOperation();
    QDialog::reject();
}
