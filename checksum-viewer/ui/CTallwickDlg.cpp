/*
 * Lists files with their checksums and formats. Files come from Load Files, Ctrl+O or drag and
 * drop, and all of them pass through addFiles. Small files are computed at once on the GUI thread.
 * Large files get a pending row and a job in LargeFileChecksums, whose result comes back through
 * checksumArrived by row id. rows_ and the list widget are kept index for index, and the row
 * numbers are positions, so they are rewritten after every removal.
 */
#include "checksum-viewer/ui/CTallwickDlg.h"

#include "checksum-viewer/ui/TallwickDlgIds.h"
#include "kit/ControlId.h"
#include "checksum-viewer/ui/TallwickAboutDialog.h"
#include "firmware-file/DownloadImage.h"
#include "platform/FileChooser.h"
#include "kit/ProgramIcon.h"
#include "kit/ReportList.h"
#include "kit/TextProgressBar.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
enum Column { NumberColumn, NameColumn, ChecksumColumn, FormatColumn, PathColumn };

const char kHint[] = "[Load Files] button click to view checksum \r\n\r\n[Mouse Drag & Drop] to view checksum";
const char kOtherFilters[] = ";;bin 파일(*.bin);;모든파일(*.*)";

// The list's size in dialog units, turned into pixels with the dialog font's base units.
QSize listSize(const QFont &font)
{
    const QFontMetrics metrics(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Average letter width, rounded. The 52 letters are divided by 26 to get twice the average,
    // then halved with rounding: an advance of 364 gives 364 / 26 = 14, and (14 + 1) / 2 = 7.
    const int baseX = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
    const int baseY = metrics.height();
    // Horizontal units are quarters of baseX and vertical units eighths of baseY. With baseX 7 and
    // baseY 16 the list is 535 by 336 pixels.
    return QSize(306 * baseX / 4, 168 * baseY / 8);
}

QStringList localFiles(const QMimeData *mime)
{
    QStringList paths;
    // Null data, or data without URLs, gives no paths.
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl &url : mime->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}
} // namespace

CTallwickDlg::CTallwickDlg(FileChooser &files, QWidget *parent)
    : QDialog(parent), files_(files), large_([this](quint64 id, const FileRow &row) { checksumArrived(id, row); },
                                             [this](int percent) { progress_->setValue(percent); })
{
    withId(this, TallwickDlgId::Dialog);
    setWindowTitle(QStringLiteral("Tallwick"));
    setWindowIcon(programIcon());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("MS Shell Dlg"), 9));
    setAcceptDrops(true);
    buildControls();
    setUpList();
    addAccelerator();
    updateStates();
    // An application-wide filter sees the key presses of every child control before they arrive.
    // The destructor removes it.
    qApp->installEventFilter(this);
}

CTallwickDlg::~CTallwickDlg()
{
    qApp->removeEventFilter(this);
}

void CTallwickDlg::buildControls()
{
    list_ = withId(new ReportList(this), TallwickDlgId::List, QStringLiteral("Files and checksums"));
    list_->setFixedSize(listSize(font()));

    auto button = [this](const QString &text, TallwickDlgId id, void (CTallwickDlg::*handler)()) {
        auto *b = withId(new QPushButton(text, this), id, text);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    load_ = button(QStringLiteral("Load Files"), TallwickDlgId::LoadFiles, &CTallwickDlg::loadFiles);
    remove_ = button(QStringLiteral("Remove Files"), TallwickDlgId::RemoveFiles, &CTallwickDlg::removeFiles);
    removeAll_ = button(QStringLiteral("Remove All"), TallwickDlgId::RemoveAll, &CTallwickDlg::removeAll);

    // Shown only while a large file's checksum is being computed.
    progress_ = new TextProgressBar(this);
    progress_->setObjectName(QStringLiteral("checksumProgress"));
    progress_->setAccessibleName(QStringLiteral("Checksum progress"));
    progress_->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(load_);
    buttons->addWidget(remove_);
    buttons->addWidget(removeAll_);
    auto *column = new QVBoxLayout(this);
    column->addWidget(list_);
    column->addLayout(buttons);
    column->addWidget(progress_);
    // The window takes its size from its contents, so it grows when the progress bar appears and
    // shrinks when it hides.
    column->setSizeConstraint(QLayout::SetFixedSize);

    about_ = withId(new QAction(QStringLiteral("Tallwick 정보(&A)..."), this), TallwickDlgId::About);
    connect(about_, &QAction::triggered, this, &CTallwickDlg::showAbout);
    // Not every window system has a system menu, so the About item is offered here too.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        menu.addAction(about_);
        menu.exec(mapToGlobal(at));
    });
}

void CTallwickDlg::setUpList()
{
    // Name and checksum split the list width, less 2 pixels, evenly.
    const int half = (list_->width() - 2) / 2;
    list_->setColumns({{QStringLiteral("No."), 35},
                       {QStringLiteral("File Name"), half},
                       {QStringLiteral("CheckSum"), half},
                       {QStringLiteral("Format"), 60},
                       {QStringLiteral("File Path"), 700}});
    list_->setHeaderTextColor(QColor(0, 0, 255));
    list_->setEmptyHint(QString::fromUtf8(kHint), QColor(0, 70, 220));
    list_->setMultipleSelection(true);
    // Rows are read-only.
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Files dropped onto the list take the same path as files dropped on the dialog.
    connect(list_, &ReportList::filesDropped, this, &CTallwickDlg::addFiles);
}

void CTallwickDlg::addAccelerator()
{
    // Ctrl+O sends the Load Files command.
    auto *open = withId(new QAction(this), TallwickDlgId::LoadFiles);
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // The shortcut works anywhere in this window.
    open->setShortcutContext(Qt::WindowShortcut);
    connect(open, &QAction::triggered, this, &CTallwickDlg::loadFiles);
    addAction(open);
}

int CTallwickDlg::addFileRow(const FileRow &row, const QString &path)
{
    const int index = rows_.add(row, path);
    showRow(index);
    return index;
}

void CTallwickDlg::showRow(int index)
{
    // A row is appended only when the index is one past the list's last row, so list_ keeps pace
    // with rows_.
    if (index >= list_->rowCount())
        list_->addRow();
    const FileRowList::Entry &entry = rows_.at(index);
    list_->setText(index, NumberColumn, FileRowList::number(index));
    list_->setText(index, NameColumn, entry.row.name);
    list_->setText(index, ChecksumColumn, entry.row.checksum);
    // Red marks a refusal text in the checksum cell.
    list_->setTextColor(index, ChecksumColumn, entry.row.refused ? QColor(255, 0, 0) : QColor(0, 0, 0));
    list_->setText(index, FormatColumn, entry.row.format);
    list_->setText(index, PathColumn, entry.path);
}

void CTallwickDlg::addFiles(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (LargeFileChecksums::isLarge(path)) {
            // A pending row shows only the file name until its checksum arrives.
            const int index = rows_.addPending(QFileInfo(path).fileName(), path);
            showRow(index);
            large_.enqueue(rows_.at(index).id, path);
        } else {
            // Small files are computed here, blocking until done.
            addFileRow(computeFileRow(path), path);
        }
    }
    updateStates();
}

void CTallwickDlg::checksumArrived(quint64 id, const FileRow &row)
{
    const int index = rows_.complete(id, row);
    // -1 means the row was removed while its checksum was computed.
    if (index >= 0)
        showRow(index);
    // Hides the progress bar once no row is pending.
    updateStates();
}

void CTallwickDlg::loadFiles()
{
    const QStringList paths = files_.openFiles(
        QString(), QString(), QString::fromUtf8(firmware::kFileFilter) + QString::fromUtf8(kOtherFilters));
    // An empty list means the chooser was cancelled.
    if (paths.isEmpty())
        return;
    addFiles(paths);
}

void CTallwickDlg::removeFiles()
{
    const QList<int> selected = list_->selectedRows();
    if (selected.isEmpty())
        return;
    // Pending jobs of the removed rows are cancelled so their results are not computed any
    // further.
    cancelPending(rows_.remove(selected));
    // The list rows are removed from the back of selected toward its front.
    for (auto it = selected.crbegin(); it != selected.crend(); ++it)
        list_->removeRow(*it);
    // Row numbers are positions, so every row after a removed one needs its number rewritten.
    renumber();
    updateStates();
}

void CTallwickDlg::removeAll()
{
    cancelPending(rows_.clear());
    list_->removeAllRows();
    updateStates();
}

void CTallwickDlg::cancelPending(const QList<quint64> &ids)
{
    for (quint64 id : ids)
        large_.cancel(id);
}

void CTallwickDlg::renumber()
{
    for (int row = 0; row < list_->rowCount(); ++row)
        list_->setText(row, NumberColumn, FileRowList::number(row));
}

void CTallwickDlg::updateStates()
{
    // Both remove buttons are disabled while the list is empty.
    const bool filled = rows_.size() > 0;
    remove_->setEnabled(filled);
    removeAll_->setEnabled(filled);
    progress_->setVisible(rows_.anyPending());
}

void CTallwickDlg::showAbout()
{
    TallwickAboutDialog about(this);
    about.exec();
}

// Enter and Esc never reach a control of this window, so it closes only through its close box.
bool CTallwickDlg::eventFilter(QObject *watched, QEvent *event)
{
    // Only keys aimed at widgets whose window is this dialog are swallowed; the About box is a
    // window of its own and keeps Enter and Esc.
    if (event->type() == QEvent::KeyPress) {
        auto *widget = qobject_cast<QWidget *>(watched);
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (widget && widget->window() == this
            && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CTallwickDlg::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag is accepted only when it carries at least one local file.
    if (!localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CTallwickDlg::dragMoveEvent(QDragMoveEvent *event)
{
    if (!localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CTallwickDlg::dropEvent(QDropEvent *event)
{
    const QStringList paths = localFiles(event->mimeData());
    if (paths.isEmpty())
        return;
    // The drop is accepted after the files are added; one without local files is left unaccepted.
    addFiles(paths);
    event->acceptProposedAction();
}
