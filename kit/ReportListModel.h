#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <QList>
#include <QString>

// The cells of a ReportList: text, colours, and what kind of cell each one is.
class ReportListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class CellKind { Text, CheckBox, Progress };

    struct Cell {
        QString text;
        QColor textColor;
        QColor background;
        CellKind kind = CellKind::Text;
        bool checked = false;
        int percent = 0;
        bool editable = false;
    };

    explicit ReportListModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setColumns(const QStringList &titles, const QList<Qt::Alignment> &alignments);
    void setHeaderTextColor(const QColor &color);
    QColor headerTextColor() const { return headerTextColor_; }
    // The header of this column carries a check box, drawn with the two icons.
    void setHeaderCheckColumn(int column, const QIcon &checked, const QIcon &unchecked);
    int headerCheckColumn() const { return headerCheckColumn_; }
    bool allChecked(int column) const;

    int insertEmptyRow(int row);
    void removeRowAt(int row);
    void removeAll();
    void moveRowTo(int from, int to);

    bool isValidCell(int row, int column) const;
    const Cell &cell(int row, int column) const { return rows_[row][column]; }
    // Applies a change to one cell and tells the views; the caller checks the coordinates.
    template <typename Change>
    void changeCell(int row, int column, Change change)
    {
        change(rows_[row][column]);
        const QModelIndex at = index(row, column);
        emit dataChanged(at, at);
    }
    void headerChanged();

signals:
    // A user toggled a check box cell (after the toggle).
    void checkToggled(int row, int column);

private:
    QStringList titles_;
    QList<Qt::Alignment> alignments_;
    QColor headerTextColor_;
    int headerCheckColumn_ = -1;
    QIcon headerChecked_;
    QIcon headerUnchecked_;
    QList<QList<Cell>> rows_;
};
