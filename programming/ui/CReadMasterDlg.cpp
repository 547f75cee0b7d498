/*
 * Reads a start/length range of the master chip into the left hex view, saves it, loads a file
 * into the right view and compares the two. A read first passes the range check and takes the
 * session's operation gate. It then hands masterReadWorker a raw pointer into incoming_; progress
 * and the end come back through the GUI bridge, each guarded by a QPointer, and readEnded moves
 * the bytes into readData_. reading_ keeps the dialog open for the whole read. Buttons follow the
 * steps: Save As and Clear need a read, and Compare Run needs a read and a loaded file.
 */
#include "programming/ui/CReadMasterDlg.h"

#include "programming/ui/ReadMasterDlgIds.h"
#include "kit/ControlId.h"
#include "firmware-file/DownloadImage.h"
#include "platform/FileChooser.h"
#include "platform/GuiBridge.h"
#include "kit/HexView.h"
#include "kit/MaskedField.h"
#include "programming/MasterRead.h"
#include "platform/Prompter.h"
#include "platform/ReadDataSaveAs.h"
#include "programming/ReadDataFiles.h"
#include "programming/RunContext.h"
#include "kit/TextProgressBar.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>

namespace {
// Auto-default is off, so Enter pressed in an address or length field clicks no button.
QPushButton *button(const QString &text, ReadMasterDlgId id)
{
    auto *b = withId(new QPushButton(text), id, text);
    b->setAutoDefault(false);
    return b;
}

// The box owns the layout, and the layout makes content the box's child.
QGroupBox *group(const QString &title, QWidget *content)
{
    auto *box = new QGroupBox(title);
    (new QVBoxLayout(box))->addWidget(content);
    return box;
}

// Both hex views get the same monospaced tooltip and the same id on their copy action. HexView
// fills in the format's % codes for the byte under the pointer, and an unprintable byte shows as a
// dot.
HexView *hexView(ReadMasterDlgId id, const QString &accessible)
{
    auto *view = withId(new HexView, id, accessible);
    QFont tipFont(QStringLiteral("Fixedsys"));
    tipFont.setPixelSize(11);
    tipFont.setWeight(QFont::Normal);
    tipFont.setFixedPitch(true);
    tipFont.setStyleHint(QFont::Monospace);
    view->setToolTipFont(tipFont);
    view->setToolTipFormat(
        QStringLiteral("Address: 0x%R%n------ Data -------%nHex:%t%H%nDec:%t%D%nOct:%t%O%nBin:%t%B%nAscii:%t%A"));
    view->setUnprintableChar(u'.');
    withId(view->copySelectionAction(), ReadMasterDlgId::CopySelection);
    return view;
}
} // namespace

// Session, run context and bridge are kept as references, so they must outlive the dialog. Every
// widget is made once here, and showEvent resets them on each opening.
CReadMasterDlg::CReadMasterDlg(Session &session, WindowSeams seams, RunContext &run, GuiBridge &bridge,
                               StartWorker startWorker, QWidget *parent)
    : QDialog(parent), session_(session), seams_(seams), run_(run), bridge_(bridge),
      startWorker_(std::move(startWorker))
{
    buildControls();
}

void CReadMasterDlg::buildControls()
{
    withId(this, ReadMasterDlgId::Dialog);
    setWindowTitle(QStringLiteral("Read Master Chip"));
    setFont(QFont(QStringLiteral("MS Shell Dlg"), 8));

    startField_ = withId(new MaskedField, ReadMasterDlgId::ReadStartAddress, QStringLiteral("Read Start Address"));
    lengthField_ = withId(new MaskedField, ReadMasterDlgId::ReadLength, QStringLiteral("Read Length"));
    readRun_ = button(QStringLiteral("Read Run"), ReadMasterDlgId::ReadRun);
    progress_ = withId(new TextProgressBar, ReadMasterDlgId::ReadProgress, QStringLiteral("Read Progress"));
    // A dark blue bar on white, with its percentage text shown.
    progress_->setBarColor(QColor(0, 0, 153));
    progress_->setBackgroundColor(QColor(255, 255, 255));
    progress_->setTextVisible(true);
    progressGroup_ = withId(group(QStringLiteral("Read Progress"), progress_), ReadMasterDlgId::ReadProgressGroup,
                            QStringLiteral("Read Progress"));
    clear_ = button(QStringLiteral("Clear"), ReadMasterDlgId::Clear);
    savedName_ = withId(new QLineEdit, ReadMasterDlgId::SavedFile, QStringLiteral("Saved File"));
    savedName_->setReadOnly(true);
    saveAs_ = button(QStringLiteral("Save As"), ReadMasterDlgId::SaveAs);
    compareName_ = withId(new QLineEdit, ReadMasterDlgId::CompareFile, QStringLiteral("Compare File"));
    compareName_->setReadOnly(true);
    compareOpen_ = button(QStringLiteral("Compare Open"), ReadMasterDlgId::CompareOpen);
    left_ = hexView(ReadMasterDlgId::ReadData, QStringLiteral("Read Data"));
    right_ = hexView(ReadMasterDlgId::CompareData, QStringLiteral("Compare Data"));
    compareRun_ = button(QStringLiteral("Compare Run"), ReadMasterDlgId::CompareRun);

    // Top row: the address and length fields, Read Run, the progress group taking all spare width,
    // then Clear.
    auto *top = new QHBoxLayout;
    top->addWidget(group(QStringLiteral("Read Start Address"), startField_));
    top->addWidget(group(QStringLiteral("Read Length"), lengthField_));
    top->addWidget(readRun_);
    top->addWidget(progressGroup_, 1);
    top->addWidget(clear_);

    // Row 0 holds each file name with its button. Row 1 gives each hex view two columns and all
    // spare height.
    auto *files = new QGridLayout;
    files->addWidget(savedName_, 0, 0);
    files->addWidget(saveAs_, 0, 1);
    files->addWidget(compareName_, 0, 2);
    files->addWidget(compareOpen_, 0, 3);
    files->addWidget(left_, 1, 0, 1, 2);
    files->addWidget(right_, 1, 2, 1, 2);
    files->setRowStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(files, 1);
    layout->addWidget(compareRun_, 0, Qt::AlignRight);

    connect(readRun_, &QPushButton::clicked, this, &CReadMasterDlg::readRun);
    connect(clear_, &QPushButton::clicked, this, &CReadMasterDlg::clearData);
    connect(saveAs_, &QPushButton::clicked, this, &CReadMasterDlg::saveAs);
    connect(compareOpen_, &QPushButton::clicked, this, &CReadMasterDlg::compareOpen);
    connect(compareRun_, &QPushButton::clicked, this, &CReadMasterDlg::compareRun);
    // The copy comes from the view whose menu (or shortcut) asked for it.
    for (HexView *view : {left_, right_})
        connect(view, &HexView::copySelectionRequested, this, [this, view] { copySelection(view); });
    resize(900, 520);
}

void CReadMasterDlg::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, as when a minimised dialog is restored.
    // Only a show the program asks for wipes the views and resets the fields, so a restore keeps
    // what is on screen.
    if (!event->spontaneous())
        prepareOpening();
    QDialog::showEvent(event);
}

void CReadMasterDlg::prepareOpening()
{
    // Only the views are blanked; readData_, compareData_ and the present/loaded flags keep their
    // values while the buttons return to Read Run and Compare Open alone.
    left_->clear();
    right_->clear();
    startField_->setMask(QStringLiteral("0xHHHHHHHH"), QStringLiteral("0x________"), QStringLiteral("0x00000000"));
    lengthField_->setMask(QStringLiteral("999999 [byte]"), QStringLiteral("______ [byte]"),
                          QStringLiteral("000000 [byte]"));
    setButtons(true, false, false, false, true);
    progress_->setValue(0);
}

void CReadMasterDlg::done(int result)
{
    // Close, Escape, accept and reject all end in done, so returning here keeps the dialog open
    // until readEnded clears reading_.
    if (reading_)
        return;
    QDialog::done(result);
}

// The flags follow the parameter order, not the order of the buttons on screen.
void CReadMasterDlg::setButtons(bool readRun, bool saveAs, bool clear, bool compareRun, bool compareOpen)
{
    readRun_->setEnabled(readRun);
    saveAs_->setEnabled(saveAs);
    clear_->setEnabled(clear);
    compareRun_->setEnabled(compareRun);
    compareOpen_->setEnabled(compareOpen);
}

void CReadMasterDlg::readRun()
{
    // Another operation holds the box: nothing changes, and the operator is told why.
    if (session_.gate.isBusy()) {
        seams_.prompter.message(QStringLiteral("A run is in progress.\r\nPress Read Run again when it has ended."),
                                session_.caption);
        return;
    }
    // Every button is disabled before the checks. A refused range or a gate taken meanwhile brings
    // back only Read Run.
    setButtons(false, false, false, false, false);
    progressGroup_->setTitle(QStringLiteral("Read Progress"));
    progress_->setValue(0);
    // What the fields show, up to the first position that isn't a digit: "0x12__3456" is 0x12.
    const auto start = uint32_t(std::min<quint64>(startField_->promptNumber(16), UINT32_MAX));
    const auto length = uint32_t(std::min<quint64>(lengthField_->promptNumber(10), UINT32_MAX));
    // A refusal message stops the read before the gate is entered.
    if (const auto refusal = masterReadRefusal(start, length, session_.device)) {
        seams_.prompter.message(*refusal, session_.caption);
        readRun_->setEnabled(true);
        return;
    }
    // isBusy above only warns the operator; tryEnter is what claims the gate, and an empty ticket
    // means another run got in between.
    OperationGate::Ticket ticket = session_.gate.tryEnter();
    if (!ticket) {
        readRun_->setEnabled(true);
        return;
    }
    // The old read data is dropped before the worker starts, so Save As or a compare never sees
    // old bytes beside new ones.
    readData_.clear();
    readPresent_ = false;
    left_->clear();
    // incoming_ is filled with length zero bytes up front, and the worker writes into it through
    // destination. It must not be resized or replaced before readEnded, or that pointer dangles.
    incoming_ = QByteArray(qsizetype(length), '\0');
    reading_ = true;
    auto *destination = reinterpret_cast<uint8_t *>(incoming_.data());
    // Run and bridge are captured by reference and the device by value. The dialog is captured as
    // a QPointer, so callbacks posted after it is deleted do nothing.
    startWorker_(std::move(ticket), [&run = run_, &bridge = bridge_, destination, start, length,
                                     device = session_.device, dialog = QPointer(this)] {
        masterReadWorker(
            run, device, start, length, destination,
            [&bridge, dialog](int percent) {
            // Progress reaches the bar only through a posted call, never straight from the worker.
            bridge.post([dialog, percent] {
                if (dialog)
                    dialog->progress_->setValue(percent);
            });
            },
            [&bridge, dialog](ExchangeResult code) {
            // readEnded is posted the same way and runs only if the dialog still exists.
            bridge.post([dialog, code] {
                if (dialog)
                    dialog->readEnded(code);
            });
        });
    });
}

void CReadMasterDlg::readEnded(ExchangeResult code)
{
    // Cleared first, so the dialog can be closed again whatever the outcome.
    reading_ = false;
    if (code == ExchangeResult::Finished) {
        // readData_ takes Qt's shared copy of incoming_. Because incoming_ is released below, the
        // views end up holding readData_ alone.
        readData_ = incoming_;
        // Its own data as reference: nothing is highlighted.
        left_->setData(readData_, readData_);
        readPresent_ = true;
        // Compare Run is enabled only if a compare file is already loaded.
        setButtons(true, true, true, compareLoaded_, true);
    } else {
        // On any other result the old read data is already gone, so only Read Run comes back.
        readRun_->setEnabled(true);
    }
    // Dropping incoming_ frees the buffer whether or not the read finished.
    incoming_ = QByteArray();
}

void CReadMasterDlg::saveAs()
{
    // The texts are the default file name, the message for empty data and the general failure
    // message.
    const SaveAsTexts texts{QStringLiteral("MasterRead.bin"),
                            QStringLiteral("Read Data Save Fail!\r\n\r\nRead_Dmp_Data is empty!"),
                            QStringLiteral("Read Data Save Fail!")};
    const SaveAsResult saved = saveReadDataAs(seams_.files, seams_.prompter, session_.caption, texts, readData_);
    // Only a saved file shows its name; a cancelled or failed save leaves the earlier name in
    // place.
    if (saved.outcome == SaveAsOutcome::Saved)
        savedName_->setText(saved.fileName);
    // A folder warning goes to the session log, not to a message box.
    if (!saved.folderWarning.isEmpty())
        session_.log.print("%s\r\n", saved.folderWarning.toUtf8().constData());
}

void CReadMasterDlg::clearData()
{
    // Both sides are dropped. Read Run and Compare Open keep their state, so a new read or file
    // can follow at once.
    left_->clear();
    right_->clear();
    readData_.clear();
    compareData_.clear();
    clear_->setEnabled(false);
    saveAs_->setEnabled(false);
    compareRun_->setEnabled(false);
    readPresent_ = compareLoaded_ = false;
    savedName_->clear();
    compareName_->clear();
    progress_->setValue(0);
}

void CReadMasterDlg::compareOpen()
{
    // The filter is the firmware file filter, followed by bin files and all files.
    const QString path = seams_.files.openFile(QString(), QString(),
                                               QString::fromUtf8(firmware::kFileFilter)
                                                   + QStringLiteral(";;bin 파일(*.bin);;모든파일(*.*)"));
    if (path.isEmpty())
        return;
    compareName_->setText(QFileInfo(path).fileName());
    // The run buttons stay disabled while the file loads and while any message below is up.
    readRun_->setEnabled(false);
    clear_->setEnabled(false);
    compareRun_->setEnabled(false);
    compareOpen_->setEnabled(false);
    QString refusal;
    switch (loadCompareFile(path, compareData_, refusal)) {
    case CompareLoadResult::Loaded:
        // The data is its own reference, so nothing is highlighted until Compare Run.
        right_->setData(compareData_, compareData_);
        compareLoaded_ = true;
        // Compare Run also needs a finished read.
        compareRun_->setEnabled(readPresent_);
        break;
    // Here and for NotRegular, compareData_ and compareLoaded_ keep their earlier values; only the
    // name is cleared, and Compare Run stays disabled.
    case CompareLoadResult::OpenFailed:
        compareName_->clear();
        seams_.prompter.message(QStringLiteral("File Open Error!"), session_.caption);
        break;
    case CompareLoadResult::NotRegular:
        compareName_->clear();
        seams_.prompter.message(
            QStringLiteral("File Open Error!\r\n\r\nOnly regular files can be compared:\r\n") + path, session_.caption);
        break;
    case CompareLoadResult::ReadFailed:
    case CompareLoadResult::Refused:
        // Nothing half-read is kept or compared against.
        compareData_.clear();
        right_->clear();
        compareLoaded_ = false;
        compareName_->clear();
        // The loader's reason is appended when it gives one.
        seams_.prompter.message(refusal.isEmpty() ? QStringLiteral("File Read Error!")
                                                  : QStringLiteral("File Read Error!\r\n\r\n") + refusal,
                                session_.caption);
        break;
    }
    // Every outcome ends with these three enabled; Save As is not touched here.
    readRun_->setEnabled(true);
    clear_->setEnabled(true);
    compareOpen_->setEnabled(true);
}

void CReadMasterDlg::compareRun()
{
    // Buttons stay disabled while the views update and the verdict message is up.
    setButtons(false, false, false, false, false);
    // Each view highlights what differs from the other data, and what lies beyond its end.
    left_->setData(readData_, compareData_);
    right_->setData(compareData_, readData_);
    // QByteArray equality needs the same length and the same bytes, so a file one byte longer than
    // the read counts as not the same.
    if (readData_ == compareData_)
        seams_.prompter.message(QStringLiteral("Data Compare Complete!\r\nAll Data are the same!"),
                                QStringLiteral("Success!"));
    else
        seams_.prompter.message(QStringLiteral("Data Compare Complete!\r\nEach Data are not the same!"),
                                QStringLiteral("Fail!!!"));
    // Afterwards all five buttons are enabled, Save As included.
    setButtons(true, true, true, true, true);
}

void CReadMasterDlg::copySelection(HexView *view)
{
    // The left view shows readData_ and the right view compareData_.
    const QByteArray &data = view == left_ ? readData_ : compareData_;
    // An empty view has no selection to copy.
    if (view->dataSize() == 0)
        return;
    // hexGroupsText turns bytes selectionFirst to selectionLast of the view's array into text.
    // Empty text leaves the clipboard untouched.
    const QString text = hexGroupsText(data, view->selectionFirst(), view->selectionLast());
    if (text.isEmpty())
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}
