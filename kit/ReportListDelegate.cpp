/*
 * Customises drawing and input for ReportListModel cells, and paint picks a renderer by the cell's
 * kind. Check box and progress cells draw the normal item background without text, then their own
 * indicator or bar; text cells use standard painting. editorEvent toggles boxes through the
 * model's setData. setModelData runs the optional EditCheck before an edited text is stored, and
 * indexes from other models are handled as text cells.
 */
#include "kit/ReportListDelegate.h"

#include "kit/ProgressPainter.h"
#include "kit/ReportListModel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

static const ReportListModel *reportModel(const QModelIndex &index)
{
    // Null when the index belongs to another model type.
    return qobject_cast<const ReportListModel *>(index.model());
}

static ReportListModel::CellKind kindOf(const QModelIndex &index)
{
    const ReportListModel *model = reportModel(index);
    // Foreign models and out-of-range cells are painted and handled as plain text.
    if (!model || !model->isValidCell(index.row(), index.column()))
        return ReportListModel::CellKind::Text;
    return model->cell(index.row(), index.column()).kind;
}

void ReportListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    switch (kindOf(index)) {
    case ReportListModel::CellKind::CheckBox: paintCheckBox(painter, option, index); break;
    case ReportListModel::CellKind::Progress: paintProgress(painter, option, index); break;
    case ReportListModel::CellKind::Text: QStyledItemDelegate::paint(painter, option, index); break;
    }
}

static QRect centredIndicator(const QStyleOptionViewItem &option)
{
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, option.widget);
    const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, option.widget);
    // The indicator is centred in the cell, honouring the layout direction.
    return QStyle::alignedRect(option.direction, Qt::AlignCenter, QSize(w, h), option.rect);
}

void ReportListDelegate::paintCheckBox(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // The style's own check indicator and the text are removed, so only background and selection
    // are drawn before the centred box.
    background.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    background.text.clear();
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);

    QStyleOptionButton box;
    box.rect = centredIndicator(option);
    box.state = QStyle::State_Enabled;
    // The state comes from CheckStateRole, the same value allChecked reads for the header.
    box.state |=
        index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
}

void ReportListDelegate::paintProgress(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);

    const ReportListModel *model = reportModel(index);
    // Only reached when kindOf found a progress cell, which needs a ReportListModel, so model is
    // not null here.
    const int percent = model->cell(index.row(), index.column()).percent;
    // The bar is inset 2 pixels and labelled with the display text, the "N%" from the model.
    ProgressPainter::paint(*painter, option.rect.adjusted(2, 2, -2, -2), percent, index.data().toString(), option.font);
}

void ReportListDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    // Editors other than line edits store nothing.
    if (!line)
        return;
    const QString text = line->text();
    // An unchanged text ends the edit without asking the check or touching the model.
    if (text == index.data(Qt::EditRole).toString())
        return;
    // The view commits one editor at a time, so a check that opens a message box is asked once.
    if (check_ && !check_(index.row(), index.column(), text))
        return;
    // The model still refuses cells that are not editable text cells.
    model->setData(index, text, Qt::EditRole);
}

// A click anywhere in a check box cell toggles it; so do Space and Select on the current cell.
bool ReportListDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    if (!event)
        return false;
    // Other cells keep the standard behaviour.
    if (kindOf(index) != ReportListModel::CellKind::CheckBox)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    bool toggle = false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Only a left-button release inside the cell counts; presses fall through untouched.
        toggle = mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint());
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        toggle = key == Qt::Key_Space || key == Qt::Key_Select;
        break;
    }
    default: break;
    }
    // Returning false leaves the event to the view.
    if (!toggle)
        return false;
    const bool checked = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    // The model's setData flips the box, refreshes the header and emits checkToggled, which
    // ReportList forwards as checkBoxClicked.
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}
