/*
 * Shows bytes read from NAND blocks in a modal hex dump, above a Save As button and a field naming
 * the saved file. setData builds a fresh HexView over the shared bytes and puts it above that row;
 * showData runs the dialog modally, then deletes the dump and drops the bytes. copySelection puts
 * the selected bytes on the clipboard as hex text and keeps them for lastCopied. saveAs hands all
 * the bytes to saveReadDataAs.
 */
#include "nand/ui/CReadNdFlash.h"

#include "nand/ui/ReadNdFlashIds.h"
#include "kit/ControlId.h"
#include "platform/FileChooser.h"
#include "kit/HexView.h"
#include "platform/HexText.h"
#include "platform/ReadDataSaveAs.h"
#include "nand/NandReadTexts.h"
#include "platform/Prompter.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const char kToolTipFormat[] = "Address: 0x%R%n------ Data -------%nHex:%t%H%nDec:%t%D%nOct:%t%O%nBin:%t%B%nAscii:%t%A";
}

CReadNdFlash::CReadNdFlash(Prompter &prompter, FileChooser &files, QString caption, QWidget *parent)
    : QDialog(parent), prompter_(prompter), files_(files), caption_(std::move(caption)), layout_(new QVBoxLayout(this)),
      savedName_(new QLineEdit(this))
{
    withId(this, ReadNdFlashId::Dialog);
    setWindowTitle(QStringLiteral("Read NAND Flash"));
    setFont(QFont(QStringLiteral("MS Shell Dlg"), 8));
    auto *saveButton =
        withId(new QPushButton(QStringLiteral("Save As"), this), ReadNdFlashId::SaveAs, QStringLiteral("Save As"));
    withId(savedName_, ReadNdFlashId::SavedFile, QStringLiteral("Saved File"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(saveButton);
    bottom->addWidget(savedName_, 1);
    layout_->addLayout(bottom);
    connect(saveButton, &QPushButton::clicked, this, &CReadNdFlash::saveAs);
    resize(680, 440);
}

void CReadNdFlash::setData(std::shared_ptr<const uint8_t[]> data, int64_t size)
{
    data_ = std::move(data);
    // A null buffer counts as zero bytes, so copySelection and saveAs see nothing to use.
    size_ = data_ ? size : 0;
    // hexView_ is a QPointer, so it reads null after the dump is deleted; each call replaces any
    // earlier dump instead of stacking a second one.
    delete hexView_;
    hexView_ = withId(new HexView(this), ReadNdFlashId::HexDump, QStringLiteral("Read NAND Flash"));
    hexView_->setToolTipFormat(QString::fromLatin1(kToolTipFormat));
    QFont tipFont(QStringLiteral("Fixedsys"));
    tipFont.setPixelSize(11);
    tipFont.setFixedPitch(true);
    tipFont.setStyleHint(QFont::Monospace);
    hexView_->setToolTipFont(tipFont);
    hexView_->setUnprintableChar(u'.');
    // The data is its own reference, so nothing shows as changed.
    hexView_->setData(data_.get(), size_, data_.get(), size_);
    withId(hexView_->copySelectionAction(), ReadNdFlashId::CopySelection);
    connect(hexView_, &HexView::copySelectionRequested, this, &CReadNdFlash::copySelection);
    // Index 0 puts the dump above the Save As row, and stretch 1 gives it the spare height.
    layout_->insertWidget(0, hexView_, 1);
}

void CReadNdFlash::showData(std::shared_ptr<const uint8_t[]> data, int64_t size)
{
    setData(std::move(data), size);
    exec();
    // Run after exec returns, so the view holds the bytes only while it is open.
    delete hexView_;
    data_.reset();
    size_ = 0;
}

void CReadNdFlash::copySelection()
{
    if (!hexView_ || size_ <= 0)
        return;
    const qint64 first = hexView_->selectionFirst();
    const qint64 last = hexView_->selectionLast();
    // The selection is inclusive and must lie inside the data: with 16 bytes, first 4 and last 7
    // copy 4 bytes, while a last of 16 copies nothing.
    if (first < 0 || last < first || last >= size_)
        return;
    copied_ = QByteArray(reinterpret_cast<const char *>(data_.get()) + first, qsizetype(last - first + 1));
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(hexCopyText(copied_));
}

void CReadNdFlash::saveAs()
{
    const SaveAsTexts texts{QStringLiteral("NAND_Blocks.bin"),
                            QStringLiteral("Read Data Save Fail!\r\n\r\nRdNdBlk_Buf is empty!"),
                            QStringLiteral("NAND Flash Read Data Save Fail!")};
    // A null buffer gives an empty view of size 0.
    const QByteArrayView data(data_.get(), data_ ? size_ : 0);
    const SaveAsResult saved = saveReadDataAs(files_, prompter_, caption_, texts, data);
    // A write that failed half-way still names the file it was meant for.
    if (saved.outcome == SaveAsOutcome::Saved || saved.outcome == SaveAsOutcome::WriteFailed)
        savedName_->setText(saved.fileName);
}
