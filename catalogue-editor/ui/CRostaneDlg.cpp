/*
 * Edits the device catalogue of the main program through a list of editable rows. Load reads the
 * block and shows its entries followed by blank rows. Register collects every row, including the
 * blank ones, into entries, shows them and writes them back. setLoaded makes the two buttons
 * alternate: Load is enabled first, Register is enabled only after a successful load, and Load
 * returns after a successful write. storedNames_ follows the shown entries row by row, so
 * collectRows can pair each row with the raw name bytes it was loaded from.
 */
#include "catalogue-editor/ui/CRostaneDlg.h"

#include "catalogue-editor/ui/RostaneDlgIds.h"
#include "kit/ControlId.h"
#include "catalogue-editor/CatalogueFile.h"
#include "kit/ProgramIcon.h"
#include "platform/Prompter.h"
#include "kit/ReportList.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

CRostaneDlg::CRostaneDlg(QString mainProgram, Prompter &prompter, QString caption, QWidget *parent)
    : QDialog(parent), mainProgram_(std::move(mainProgram)), prompter_(prompter), caption_(std::move(caption))
{
    withId(this, RostaneDlgId::Dialog);
    setWindowTitle(QStringLiteral("Rostane"));
    setWindowIcon(programIcon());
    // A window of its own in the task bar, without minimize or maximize box.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    // Each column starts 100 pixels wide; fitColumns later spreads them by
    // CatalogueRows::widthShares.
    list_ = withId(new ReportList(this), RostaneDlgId::List, QStringLiteral("Device List"));
    QList<ReportList::Column> columns;
    for (const QString &title : CatalogueRows::columnTitles())
        columns.append({title, 100, Qt::AlignLeft});
    list_->setColumns(columns);
    list_->setHeaderTextColor(QColor(0, 0, 255));
    list_->setEmptyHint(QStringLiteral("[Load] button click to view the Device List"), QColor(0, 70, 220));

    loadButton_ = withId(new QPushButton(QStringLiteral("Load"), this), RostaneDlgId::Load, QStringLiteral("Load"));
    registerButton_ =
        withId(new QPushButton(QStringLiteral("Register"), this), RostaneDlgId::Register, QStringLiteral("Register"));
    // Without auto-default, Enter in the list presses neither button; keyPressEvent then swallows
    // it.
    for (QPushButton *button : {loadButton_, registerButton_})
        button->setAutoDefault(false);
    connect(loadButton_, &QPushButton::clicked, this, &CRostaneDlg::load);
    connect(registerButton_, &QPushButton::clicked, this, &CRostaneDlg::registerRows);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(loadButton_);
    buttons->addWidget(registerButton_);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->addWidget(list_, 1);
    column->addLayout(buttons);
    resize(840, 260);
    fitWidth();
    // At start only Load is enabled, so Register can never write rows that were not loaded first.
    setLoaded(false);
}

int CRostaneDlg::addRow(const DeviceCatalogueEntry &entry)
{
    // The update state is restored rather than forced back on, so a call from showEntries, which
    // disables updates for the whole batch, leaves them off.
    const bool updating = list_->updatesEnabled();
    list_->setUpdatesEnabled(false);
    const int row = list_->addRow();
    const QStringList texts = CatalogueRows::cellTexts(entry);
    for (int column = 0; column < texts.size(); ++column) {
        list_->setText(row, column, texts[column]);
        list_->setEditable(row, column, true);
    }
    list_->setUpdatesEnabled(updating);
    return row;
}

CatalogueRows::Collected CRostaneDlg::collectRows() const
{
    QList<QStringList> rows;
    for (int row = 0; row < list_->rowCount(); ++row) {
        QStringList cells;
        // Exactly kColumns cells are read from every row, blank rows included;
        // CatalogueRows::collectRows decides what an empty row means.
        for (int column = 0; column < CatalogueRows::kColumns; ++column)
            cells << list_->text(row, column);
        rows << cells;
    }
    // storedNames_ is indexed like the rows, so row i is matched with the name bytes it was shown
    // from; rows past its end have none.
    return CatalogueRows::collectRows(rows, storedNames_);
}

void CRostaneDlg::load()
{
    const std::optional<QList<DeviceCatalogueEntry>> block = loadCatalogue(mainProgram_, prompter_);
    // On failure this message follows, and the buttons and rows stay as they were.
    if (!block) {
        prompter_.message(QStringLiteral("Device List Load Fail!"), caption_);
        return;
    }
    showEntries(CatalogueRows::shownEntries(*block));
    // After a load only Register is enabled.
    setLoaded(true);
}

void CRostaneDlg::registerRows()
{
    const CatalogueRows::Collected collected = collectRows();
    // A non-empty refusal means the rows were rejected: nothing is written and the edited rows
    // stay as they are.
    if (!collected.refusal.isEmpty()) {
        prompter_.message(collected.refusal, QStringLiteral("Error!"));
        return;
    }
    // The list shows what is about to be written, whatever the write's outcome.
    showEntries(collected.entries);
    // Only a successful write returns to the Load-only state; after a failed write Register stays
    // enabled so it can be retried.
    if (writeCatalogue(mainProgram_, collected.entries, prompter_))
        setLoaded(false);
}

void CRostaneDlg::showEntries(const QList<DeviceCatalogueEntry> &entries)
{
    list_->setUpdatesEnabled(false);
    list_->removeAllRows();
    // Rebuilt in the same order as the rows. Blank rows add nothing, so for N entries storedNames_
    // has N items while the list has N plus kBlankRows rows.
    storedNames_.clear();
    for (const DeviceCatalogueEntry &entry : entries) {
        addRow(entry);
        storedNames_ << entry.storedName;
    }
    // Blank rows give room for new entries.
    for (int i = 0; i < CatalogueRows::kBlankRows; ++i)
        addRow(DeviceCatalogueEntry{});
    list_->setUpdatesEnabled(true);
    fitWidth();
    // Before the first show, showEvent applies the column shares instead.
    if (columnsFitted_)
        fitColumns();
}

void CRostaneDlg::fitWidth()
{
    // Every title and every cell shown whole, as far as the screen allows (what the frame takes
    // beside the window left free); never narrower.
    constexpr int kFrameAllowance = 16;
    const QMargins margins = layout()->contentsMargins();
    // The width the list needs for the column shares, plus the layout's left and right margins.
    const int wanted = list_->widthForShares(CatalogueRows::widthShares(), 50, 6) + margins.left() + margins.right();
    // Capped by the screen: for example, 1200 wanted on a screen 1024 pixels wide gives 1008.
    const int widest = std::min(wanted, screen()->availableGeometry().width() - kFrameAllowance);
    // The window only ever widens here, never shrinks.
    if (widest > width())
        resize(widest, height());
}

void CRostaneDlg::setLoaded(bool loaded)
{
    loadButton_->setEnabled(!loaded);
    registerButton_->setEnabled(loaded);
}

void CRostaneDlg::keyPressEvent(QKeyEvent *event)
{
    // Enter never ends the dialog; only Esc and the close box do.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepting the key without passing it on keeps QDialog from treating Enter as accept.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CRostaneDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The column shares are applied at the first show; later showEntries applies them after each
    // refill.
    if (!columnsFitted_) {
        columnsFitted_ = true;
        fitColumns();
    }
}

void CRostaneDlg::fitColumns()
{
    list_->setColumnShares(CatalogueRows::widthShares(), 50, 6);
}
