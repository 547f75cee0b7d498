#pragma once

#include <QAccessible>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QSize>
#include <QStyle>
#include <QTableView>

// What the operator can read: a label's whole text in the font it is drawn with, and what a
// screen reader is told.
inline bool showsWholeText(const QLabel *label)
{
    const QFontMetrics metrics(label->font());
    const QRect area = label->contentsRect().marginsRemoved(
        QMargins(label->margin(), label->margin(), label->margin(), label->margin()));
    return metrics.horizontalAdvance(label->text()) <= area.width() && metrics.height() <= area.height();
}

// A column title or a cell of a list, whole in its column.
inline bool showsWholeTitle(const QTableView *view, int column)
{
    const QHeaderView *header = view->horizontalHeader();
    return header->sectionSize(column) >= header->sectionSizeHint(column);
}

inline bool showsWholeCell(const QTableView *view, int row, int column)
{
    const QString text = view->model()->index(row, column).data().toString();
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return QFontMetrics(view->font()).horizontalAdvance(text) + 2 * margin <= view->columnWidth(column);
}

inline QString accessibleText(QWidget *widget, QAccessible::Text kind)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(kind) : QString();
}

// The operator's screen, and what a window's frame, its title bar and a panel take of it.
inline constexpr QSize kOperatorScreen(1280, 800);
inline constexpr QSize kDecoration(16, 72);

// Whether a window at its present size fits the operator's screen with its decoration.
inline bool fitsOperatorScreen(const QWidget *window)
{
    const QSize needed = window->size() + kDecoration;
    return needed.width() <= kOperatorScreen.width() && needed.height() <= kOperatorScreen.height();
}
