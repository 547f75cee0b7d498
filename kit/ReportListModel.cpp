/*
 * Stores a flat table of Cell values, one list per row with one cell per column title, and serves
 * them to Qt views by role. A cell is text, a check box or a progress value, and its kind decides
 * the roles it answers, its flags and what setData accepts. insertEmptyRow, removeRowAt, removeAll
 * and moveRowTo wrap each change in the matching begin/end notifications. Changes that can alter a
 * column's all-checked state call headerChanged so the header box redraws; setColumns resets
 * everything, rows included.
 */
#include "kit/ReportListModel.h"

#include <QBrush>

int ReportListModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: no index has children.
    return parent.isValid() ? 0 : int(rows_.size());
}

int ReportListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(titles_.size());
}

bool ReportListModel::isValidCell(int row, int column) const
{
    // The bounds test every accessor and setter makes before calling cell().
    return row >= 0 && row < rows_.size() && column >= 0 && column < titles_.size();
}

static QString percentText(int percent)
{
    return QString::number(percent) + u'%';
}

QVariant ReportListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !isValidCell(index.row(), index.column()))
        return {};
    const Cell &c = cell(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // Display and accessible text share a value: progress cells give e.g. "37%", check box
        // cells nothing.
        if (c.kind == CellKind::Progress)
            return percentText(c.percent);
        return c.kind == CellKind::CheckBox ? QVariant() : QVariant(c.text);
    // The stored text is returned even for check box and progress cells.
    case Qt::EditRole: return c.text;
    case Qt::CheckStateRole:
        if (c.kind == CellKind::CheckBox)
            return c.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    // Invalid colours give no brush, so the view falls back to its palette.
    case Qt::ForegroundRole: return c.textColor.isValid() ? QVariant(QBrush(c.textColor)) : QVariant();
    case Qt::BackgroundRole: return c.background.isValid() ? QVariant(QBrush(c.background)) : QVariant();
    case Qt::TextAlignmentRole:
        // Columns without an alignment default to left; every cell is centred vertically.
        return QVariant::fromValue(alignments_.value(index.column(), Qt::AlignLeft) | Qt::AlignVCenter);
    default: return {};
    }
}

bool ReportListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !isValidCell(index.row(), index.column()))
        return false;
    const Cell &c = cell(index.row(), index.column());
    // A toggle refreshes the header, since the all-checked state may change, then emits
    // checkToggled.
    if (role == Qt::CheckStateRole && c.kind == CellKind::CheckBox) {
        const bool checked = value.value<Qt::CheckState>() == Qt::Checked;
        changeCell(index.row(), index.column(), [checked](Cell &target) { target.checked = checked; });
        headerChanged();
        emit checkToggled(index.row(), index.column());
        return true;
    }
    // Text is accepted only for editable text cells; any other role or cell returns false.
    if (role == Qt::EditRole && c.kind == CellKind::Text && c.editable) {
        const QString text = value.toString();
        changeCell(index.row(), index.column(), [&text](Cell &target) { target.text = text; });
        return true;
    }
    return false;
}

Qt::ItemFlags ReportListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !isValidCell(index.row(), index.column()))
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    const Cell &c = cell(index.row(), index.column());
    // The kind limits the flags: the editable mark counts only while the cell is text.
    if (c.kind == CellKind::CheckBox)
        result |= Qt::ItemIsUserCheckable;
    if (c.kind == CellKind::Text && c.editable)
        result |= Qt::ItemIsEditable;
    return result;
}

QVariant ReportListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range sections use the base class defaults.
    if (orientation != Qt::Horizontal || section < 0 || section >= titles_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole: return titles_[section];
    case Qt::ForegroundRole: return headerTextColor_.isValid() ? QVariant(QBrush(headerTextColor_)) : QVariant();
    // Header titles are left aligned whatever the column's alignment.
    case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::CheckStateRole:
        if (section == headerCheckColumn_)
            return allChecked(section) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::DecorationRole:
        // State and icon both follow allChecked, so they agree.
        if (section == headerCheckColumn_)
            return allChecked(section) ? headerChecked_ : headerUnchecked_;
        return {};
    default: return {};
    }
}

void ReportListModel::setHeaderCheckColumn(int column, const QIcon &checked, const QIcon &unchecked)
{
    headerCheckColumn_ = column;
    headerChecked_ = checked;
    headerUnchecked_ = unchecked;
    headerChanged();
}

void ReportListModel::setColumns(const QStringList &titles, const QList<Qt::Alignment> &alignments)
{
    beginResetModel();
    titles_ = titles;
    alignments_ = alignments;
    rows_.clear();
    // A header box on a column that no longer exists is dropped.
    if (headerCheckColumn_ >= titles_.size())
        headerCheckColumn_ = -1;
    endResetModel();
}

void ReportListModel::setHeaderTextColor(const QColor &color)
{
    headerTextColor_ = color;
    headerChanged();
}

void ReportListModel::headerChanged()
{
    // With no columns there is no section range to report.
    if (!titles_.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(titles_.size()) - 1);
}

// A column of check boxes with no rows counts as all checked, so the header box starts checked.
bool ReportListModel::allChecked(int column) const
{
    // Only check box cells count; text and progress cells in the column are ignored. Expects a
    // column within range.
    for (const QList<Cell> &row : rows_) {
        const Cell &c = row[column];
        if (c.kind == CellKind::CheckBox && !c.checked)
            return false;
    }
    return true;
}

int ReportListModel::insertEmptyRow(int row)
{
    // Out-of-range positions are clamped, e.g. -5 becomes 0 and 9 with three rows becomes 3; the
    // position used is returned.
    const int at = qBound(0, row, int(rows_.size()));
    beginInsertRows({}, at, at);
    // One default cell per column; no header refresh is needed, since new cells are text and leave
    // allChecked unchanged.
    rows_.insert(at, QList<Cell>(titles_.size()));
    endInsertRows();
    return at;
}

void ReportListModel::removeRowAt(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    beginRemoveRows({}, row, row);
    rows_.removeAt(row);
    endRemoveRows();
    // Removing an unchecked box can make the column all checked.
    headerChanged();
}

void ReportListModel::removeAll()
{
    if (rows_.isEmpty())
        return;
    beginRemoveRows({}, 0, int(rows_.size()) - 1);
    rows_.clear();
    endRemoveRows();
    headerChanged();
}

void ReportListModel::moveRowTo(int from, int to)
{
    if (from < 0 || from >= rows_.size() || to < 0 || to >= rows_.size() || from == to)
        return;
    // Qt counts the destination before the move takes the row out.
    if (!beginMoveRows({}, from, from, {}, to > from ? to + 1 : to))
        return;
    // e.g. rows A B C D, moving 1 to 3 gives A C D B, reported to Qt as destination 4.
    rows_.move(from, to);
    endMoveRows();
}
