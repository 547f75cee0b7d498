/*
 * Provides the TallwickTest fixture: a shown CTallwickDlg wired to a chooser that answers with
 * scripted paths, a temporary folder for the files each test writes, and helpers to load, drop,
 * select and read rows. Tests write files, act through loadFiles or drop, then compare rows().
 * SetUp must find all four controls before any test body runs.
 */
#pragma once

#include "checksum-viewer/ui/CTallwickDlg.h"
#include "checksum-viewer/ui/TallwickDlgIds.h"
#include "kit/ControlId.h"
#include "kit/ReportList.h"
#include "tests/support/ScriptedFileChooser.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

// Keeps the filter the window asked for besides the scripted answer.
class FilterRecordingChooser : public ScriptedFileChooser {
public:
    QString lastFilter;
    // Records the filter, then answers as the scripted chooser would.
    QStringList openFiles(const QString &caption, const QString &folder, const QString &filter) override
    {
        lastFilter = filter;
        return ScriptedFileChooser::openFiles(caption, folder, filter);
    }
};

// A shown Tallwick window over a scripted file chooser, with a folder for its files.
class TallwickTest : public ::testing::Test {
protected:
    // Shows the window and waits until it is exposed, so sizes and drops behave as they would on
    // screen; a missing control fails the setup and skips the test body.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        list = findControl<ReportList>(&dialog, TallwickDlgId::List);
        load = findControl<QPushButton>(&dialog, TallwickDlgId::LoadFiles);
        remove = findControl<QPushButton>(&dialog, TallwickDlgId::RemoveFiles);
        removeAll = findControl<QPushButton>(&dialog, TallwickDlgId::RemoveAll);
        ASSERT_TRUE(list && load && remove && removeAll);
    }

    // Writes the bytes and returns the path; a failed open is only an expectation, so the path
    // comes back anyway. The file is closed when out leaves scope.
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }

    // A file of the given size with no data written: cheap, however large.
    QString sparseFile(const QString &name, qint64 size)
    {
        const QString path = dir.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        // resize extends the file to its size without writing any data.
        EXPECT_TRUE(out.resize(size));
        return path;
    }

    void loadFiles(const QStringList &paths)
    {
        // The next Load Files click makes the chooser return these paths; an empty list acts as a
        // cancel.
        chooser.nextOpen = paths;
        QTest::mouseClick(load, Qt::LeftButton);
    }

    void drop(QWidget *target, const QStringList &paths)
    {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls << QUrl::fromLocalFile(path);
        mime.setUrls(urls);
        const QPointF at(target->rect().center());
        // A drag enter comes first, as a real drag would send it, then the drop at the same
        // central point. Both events use mime, which outlives them.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
    }

    // Every row as "No.|File Name|CheckSum|File Path"; the Format column is left out.
    QStringList rows() const
    {
        QStringList out;
        for (int row = 0; row < list->rowCount(); ++row) {
            QStringList cells;
            // Columns 0, 1, 2 and 4 are read; column 3 is Format.
            for (int column : {0, 1, 2, 4})
                cells << list->text(row, column);
            out << cells.join(u'|');
        }
        return out;
    }

    void selectRows(const QList<int> &indices)
    {
        // Clears first, so the rows given become exactly the selection.
        list->clearSelection();
        // Selecting column 0 with the Rows flag selects the whole row.
        for (int row : indices)
            list->selectionModel()->select(list->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Members are built in this order, so dir and chooser exist before the dialog that takes the
    // chooser, and the dialog is destroyed first.
    QTemporaryDir dir;
    FilterRecordingChooser chooser;
    CTallwickDlg dialog{chooser};
    // These stay null until SetUp finds the controls.
    ReportList *list = nullptr;
    QPushButton *load = nullptr;
    QPushButton *remove = nullptr;
    QPushButton *removeAll = nullptr;
};
