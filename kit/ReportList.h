#pragma once

#include "kit/ReportListDelegate.h"
#include "kit/ReportListModel.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QTableView>

// A report-style list: titled columns, grid lines, whole-row selection, per-cell colours,
// check box cells with a header check box, progress cells, chosen editable cells and a hint
// shown while the list is empty. Rows stay in the order they were put in; there is no sorting.
class ReportList : public QTableView {
    Q_OBJECT
public:
    struct Column {
        QString title;
        int width = 100;
        Qt::Alignment alignment = Qt::AlignLeft;
    };

    explicit ReportList(QWidget *parent = nullptr);

    // Replaces the columns and empties the list.
    void setColumns(const QList<Column> &columns);
    int columnCount() const { return model_.columnCount(); }
    void setHeaderTextColor(const QColor &color) { model_.setHeaderTextColor(color); }
    QColor headerTextColor() const { return model_.headerTextColor(); }
    void setMultipleSelection(bool multiple);
    void setEmptyHint(const QString &text, const QColor &color);
    QString emptyHint() const { return hint_; }
    QColor emptyHintColor() const { return hintColor_; }
    bool isEmptyHintShown() const { return rowCount() == 0 && !hint_.isEmpty(); }

    int rowCount() const { return model_.rowCount(); }
    int addRow() { return model_.insertEmptyRow(rowCount()); }
    int insertRow(int row) { return model_.insertEmptyRow(row); }
    void removeRow(int row) { model_.removeRowAt(row); }
    void removeAllRows() { model_.removeAll(); }
    void moveRow(int from, int to) { model_.moveRowTo(from, to); }
    // Selected rows in ascending order.
    QList<int> selectedRows() const;

    QString text(int row, int column) const;
    void setText(int row, int column, const QString &text);
    QColor textColor(int row, int column) const;
    void setTextColor(int row, int column, const QColor &color);
    QColor backgroundColor(int row, int column) const;
    void setBackgroundColor(int row, int column, const QColor &color);
    void setRowColors(int row, const QColor &text, const QColor &background);

    void setEditable(int row, int column, bool editable);
    bool isEditable(int row, int column) const;
    // Asked when an edit ends with a changed text; a refusal keeps the previous text.
    void setEditCheck(ReportListDelegate::EditCheck check) { delegate_.setEditCheck(std::move(check)); }

    void setCheckBox(int row, int column, bool checked);
    bool isCheckBox(int row, int column) const;
    bool isChecked(int row, int column) const;
    void setChecked(int row, int column, bool checked);
    // Gives the column's header a check box; it shows whether every row's box is checked.
    void setHeaderCheckBox(int column);
    bool isHeaderChecked() const;

    // The narrowest outer width at which columns sized as shares (out of `total`) of the outer
    // width less `reserved` each show their title and the text of every row whole.
    int widthForShares(const QList<int> &shares, int total, int reserved) const;
    // Sizes the columns as those shares of the present width. A column whose title or text needs
    // more than its share gets what it needs, taken from the others in proportion to their shares.
    void setColumnShares(const QList<int> &shares, int total, int reserved);

    void setProgress(int row, int column, int percent);
    bool isProgress(int row, int column) const;
    int progress(int row, int column) const;

signals:
    // A box was clicked: a cell's after it toggled, the header's (row −1) before the rows toggle.
    void checkBoxClicked(int row, int column);
    // A column header other than the one with the check box was clicked.
    void headerClicked(int column);
    void filesDropped(const QStringList &paths);

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void onSectionClicked(int column);
    int neededWidth(int column) const;
    QIcon checkIcon(bool checked) const;

    ReportListModel model_;
    ReportListDelegate delegate_;
    QString hint_;
    QColor hintColor_;
};
