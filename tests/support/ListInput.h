#pragma once

#include "kit/ReportList.h"

#include <QAbstractItemDelegate>
#include <QCoreApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

// What the operator does to a list control, through the same paths a keyboard and mouse take.

// Types `text` into an editable cell and ends the edit with Enter.
inline void typeIntoCell(ReportList *list, int row, int column, const QString &text)
{
    const QModelIndex cell = list->model()->index(row, column);
    list->setCurrentIndex(cell);
    list->edit(cell);
    auto *editor = list->viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    editor->setText(text);
    QAbstractItemDelegate *delegate = list->itemDelegateForIndex(cell);
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Sets a row's check box as a click on it does.
inline void clickCheckBox(ReportList *list, int row, int column, bool checked)
{
    list->model()->setData(list->model()->index(row, column), checked ? Qt::Checked : Qt::Unchecked,
                           Qt::CheckStateRole);
}
