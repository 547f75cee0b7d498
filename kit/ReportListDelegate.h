#pragma once

#include <QStyledItemDelegate>

#include <functional>

// Draws check box and progress cells of a ReportList and runs the end-of-edit check.
class ReportListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Answers whether the typed text may replace the cell's text.
    using EditCheck = std::function<bool(int row, int column, const QString &text)>;

    explicit ReportListDelegate(QObject *parent = nullptr) : QStyledItemDelegate(parent) {}
    void setEditCheck(EditCheck check) { check_ = std::move(check); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    void paintCheckBox(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintProgress(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    EditCheck check_;
};
