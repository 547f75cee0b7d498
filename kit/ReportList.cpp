/*
 * Wraps a ReportListModel and ReportListDelegate, both members, in a row-and-column API. Setters
 * check that the cell exists and then change it through the model's changeCell, so out-of-range
 * calls do nothing and getters return empty values. The model's checkToggled for user toggles is
 * forwarded as checkBoxClicked. Header clicks become headerClicked or toggle every box in the
 * header's column. The view also paints the empty-list hint, sizes columns from shares and turns
 * dropped local files into filesDropped; setColumns comes first, since it defines the columns and
 * clears the rows.
 */
#include "kit/ReportList.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionButton>
#include <QUrl>

#include <algorithm>

ReportList::ReportList(QWidget *parent) : QTableView(parent)
{
    // The model and delegate are members, so they live exactly as long as the view.
    setModel(&model_);
    setItemDelegate(&delegate_);
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::EditKeyPressed);
    setWordWrap(false);
    // Tab moves on to the next control, as from any list; the arrow keys move within it.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row height from the font, so every row has the same height and none resizes to its
    // content.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    setAcceptDrops(true);
    // Drops land on the viewport, so it must accept them as well as the view.
    viewport()->setAcceptDrops(true);
    setAccessibleName(tr("List"));
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &ReportList::onSectionClicked);
    // The model signals only toggles made through setData, i.e. clicks and keys; setChecked from
    // code does not reach checkBoxClicked.
    connect(&model_, &ReportListModel::checkToggled, this, &ReportList::checkBoxClicked);
    // The hint disappears with the first row and comes back with the last removal.
    connect(&model_, &QAbstractItemModel::rowsInserted, viewport(), qOverload<>(&QWidget::update));
    connect(&model_, &QAbstractItemModel::rowsRemoved, viewport(), qOverload<>(&QWidget::update));
}

void ReportList::setColumns(const QList<Column> &columns)
{
    QStringList titles;
    QList<Qt::Alignment> alignments;
    for (const Column &column : columns) {
        titles << column.title;
        alignments << column.alignment;
    }
    model_.setColumns(titles, alignments);
    // Widths are applied once the model holds the new columns.
    for (int i = 0; i < columns.size(); ++i)
        setColumnWidth(i, columns[i].width);
}

void ReportList::setMultipleSelection(bool multiple)
{
    setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void ReportList::setEmptyHint(const QString &text, const QColor &color)
{
    hint_ = text;
    hintColor_ = color;
    viewport()->update();
}

QList<int> ReportList::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows << index.row();
    // Sorted so the result is ascending however the selection model lists the rows.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QString ReportList::text(int row, int column) const
{
    // Check box cells have no display text and give an empty string; progress cells give their
    // percentage, such as "37%".
    return model_.isValidCell(row, column) ? model_.index(row, column).data().toString() : QString();
}

void ReportList::setText(int row, int column, const QString &text)
{
    if (model_.isValidCell(row, column))
        model_.changeCell(row, column, [&text](ReportListModel::Cell &c) { c.text = text; });
}

QColor ReportList::textColor(int row, int column) const
{
    return model_.isValidCell(row, column) ? model_.cell(row, column).textColor : QColor();
}

void ReportList::setTextColor(int row, int column, const QColor &color)
{
    if (model_.isValidCell(row, column))
        model_.changeCell(row, column, [&color](ReportListModel::Cell &c) { c.textColor = color; });
}

QColor ReportList::backgroundColor(int row, int column) const
{
    return model_.isValidCell(row, column) ? model_.cell(row, column).background : QColor();
}

void ReportList::setBackgroundColor(int row, int column, const QColor &color)
{
    if (model_.isValidCell(row, column))
        model_.changeCell(row, column, [&color](ReportListModel::Cell &c) { c.background = color; });
}

void ReportList::setRowColors(int row, const QColor &text, const QColor &background)
{
    // Goes through the checked setters, so an invalid row changes nothing.
    for (int column = 0; column < columnCount(); ++column) {
        setTextColor(row, column, text);
        setBackgroundColor(row, column, background);
    }
}

void ReportList::setEditable(int row, int column, bool editable)
{
    if (model_.isValidCell(row, column))
        model_.changeCell(row, column, [editable](ReportListModel::Cell &c) { c.editable = editable; });
}

bool ReportList::isEditable(int row, int column) const
{
    // An invalid cell has no flags, and only text cells can be editable, so check box and progress
    // cells give false even after setEditable.
    return model_.index(row, column).flags().testFlag(Qt::ItemIsEditable);
}

void ReportList::setCheckBox(int row, int column, bool checked)
{
    if (!model_.isValidCell(row, column))
        return;
    // Turns any cell into a check box, whatever its kind was.
    model_.changeCell(row, column, [checked](ReportListModel::Cell &c) {
        c.kind = ReportListModel::CellKind::CheckBox;
        c.checked = checked;
    });
    // A new or changed box can change whether the whole column is checked, so the header is
    // refreshed.
    model_.headerChanged();
}

bool ReportList::isCheckBox(int row, int column) const
{
    return model_.isValidCell(row, column) && model_.cell(row, column).kind == ReportListModel::CellKind::CheckBox;
}

bool ReportList::isChecked(int row, int column) const
{
    return isCheckBox(row, column) && model_.cell(row, column).checked;
}

void ReportList::setChecked(int row, int column, bool checked)
{
    // Only an existing check box changes; text and progress cells are not converted.
    if (isCheckBox(row, column))
        setCheckBox(row, column, checked);
}

void ReportList::setHeaderCheckBox(int column)
{
    // Both icons are drawn once here from the current style, so the header shows the same
    // indicator as the cells.
    model_.setHeaderCheckColumn(column, checkIcon(true), checkIcon(false));
}

bool ReportList::isHeaderChecked() const
{
    const int column = model_.headerCheckColumn();
    // A column of -1 means no header box.
    return column >= 0 && model_.allChecked(column);
}

QIcon ReportList::checkIcon(bool checked) const
{
    const int w = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
    const int h = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOptionButton box;
    box.rect = QRect(0, 0, w, h);
    box.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    // The style's own check indicator is drawn into a transparent pixmap of the style's indicator
    // size.
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, this);
    return QIcon(pixmap);
}

int ReportList::neededWidth(int column) const
{
    // The wider of the header title and the widest row content.
    return std::max(horizontalHeader()->sectionSizeHint(column), sizeHintForColumn(column));
}

int ReportList::widthForShares(const QList<int> &shares, int total, int reserved) const
{
    int width = 0;
    // A column needs an outer width w with share*(w-reserved)/total at least its need, i.e.
    // reserved plus the ceiling of need*total/share; e.g. need 90, share 30, total 100 gives 300.
    // The widest such w suits every column.
    for (int column = 0; column < shares.size() && column < columnCount(); ++column)
        width = std::max(width, (neededWidth(column) * total + shares[column] - 1) / shares[column]);
    return width + reserved;
}

void ReportList::setColumnShares(const QList<int> &shares, int total, int reserved)
{
    // Only columns that have a share are sized; any further columns keep their width.
    const int count = int(std::min<qsizetype>(shares.size(), columnCount()));
    QList<int> widths(count, -1);
    int freeWidth = width() - reserved;
    int freeShares = total;
    // Columns that need more than their share keep what they need; the rest is shared again.
    for (bool settled = false; !settled && freeShares > 0;) {
        settled = true;
        for (int column = 0; column < count; ++column) {
            const int needed = neededWidth(column);
            if (widths[column] < 0 && needed > shares[column] * freeWidth / freeShares) {
                widths[column] = needed;
                freeWidth -= needed;
                freeShares -= shares[column];
                settled = false;
                break;
            }
        }
    }
    for (int column = 0; column < count; ++column)
        setColumnWidth(column, widths[column] >= 0 ? widths[column] : shares[column] * freeWidth / freeShares);
}

void ReportList::setProgress(int row, int column, int percent)
{
    if (!model_.isValidCell(row, column))
        return;
    // Clamped before it is stored, so progress() returns 0 to 100.
    const int clamped = qBound(0, percent, 100);
    model_.changeCell(row, column, [clamped](ReportListModel::Cell &c) {
        c.kind = ReportListModel::CellKind::Progress;
        c.percent = clamped;
    });
}

bool ReportList::isProgress(int row, int column) const
{
    return model_.isValidCell(row, column) && model_.cell(row, column).kind == ReportListModel::CellKind::Progress;
}

int ReportList::progress(int row, int column) const
{
    // Non-progress cells report 0.
    return isProgress(row, column) ? model_.cell(row, column).percent : 0;
}

// The header box: any cleared row makes a click check them all, otherwise the click clears them all.
void ReportList::onSectionClicked(int column)
{
    // Columns without the header box only report the click.
    if (column != model_.headerCheckColumn()) {
        emit headerClicked(column);
        return;
    }
    // Signalled before the rows change, so a listener still sees the old states.
    emit checkBoxClicked(-1, column);
    // e.g. boxes checked, cleared, checked: not all are checked, so every box becomes checked.
    const bool check = !model_.allChecked(column);
    // setChecked leaves cells that are not check boxes alone.
    for (int row = 0; row < rowCount(); ++row)
        setChecked(row, column, check);
}

void ReportList::paintEvent(QPaintEvent *event)
{
    // The hint is painted over the table after the base painting, only while there are no rows and
    // a hint is set.
    QTableView::paintEvent(event);
    if (!isEmptyHintShown())
        return;
    QPainter painter(viewport());
    // An invalid hint colour falls back to the palette's text colour.
    painter.setPen(hintColor_.isValid() ? hintColor_ : palette().color(QPalette::Text));
    QString shown = hint_;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Inset 4 pixels at the sides and bottom and 12 at the top.
    const QRect area = viewport()->rect().adjusted(4, 12, -4, -4);
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, shown);
}

static bool carriesFiles(const QMimeData *mime)
{
    return mime && mime->hasUrls();
}

void ReportList::dragEnterEvent(QDragEnterEvent *event)
{
    // Any drag carrying URLs is accepted, local or not; other drags get the table's default
    // handling.
    if (carriesFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        QTableView::dragEnterEvent(event);
}

void ReportList::dragMoveEvent(QDragMoveEvent *event)
{
    if (carriesFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        QTableView::dragMoveEvent(event);
}

void ReportList::dropEvent(QDropEvent *event)
{
    if (!carriesFiles(event->mimeData())) {
        QTableView::dropEvent(event);
        return;
    }
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    // Accepted even when no URL is a local file; the signal fires only for a non-empty list.
    event->acceptProposedAction();
    if (!paths.isEmpty())
        emit filesDropped(paths);
}
