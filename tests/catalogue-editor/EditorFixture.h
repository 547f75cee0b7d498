/*
 * Test base for the catalogue editor dialog: SetUp writes a minimal ELF into a temporary folder,
 * puts the sample catalogue into its kDevVer block and a second block beside it, so tests can
 * check that a write touches only the catalogue. open() builds the dialog on that file with a
 * scripted prompter that records each message instead of showing it. The helpers then find
 * controls by id, click, type into cells and read the seven columns of every row back as text.
 */
#pragma once

#include "catalogue-editor/ui/CRostaneDlg.h"
#include "catalogue-editor/ui/RostaneDlgIds.h"
#include "kit/ControlId.h"
#include "catalogue/DeviceCatalogue.h"
#include "platform/ProgramBlocks.h"
#include "kit/ReportList.h"
#include "tests/support/MinimalElf.h"
#include "tests/support/ScriptedPrompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// A main program file of its own (program bytes, a catalogue block and one other block) and the
// editor dialog on it.
class EditorFixture : public ::testing::Test {
protected:
    // Three entries then the terminator record; the dialog shows every record but the last, so
    // three rows.
    static QList<DeviceCatalogueEntry> sampleEntries()
    {
        return {{0x0005, "ORIOLE-128K", 16, 128, 0x22, 0x1C, 0x6E},
                {0x0001, "KV208", 16, 128, 0xAC, 0x00, 0x00},
                {0x1005, "MINI-ORIOLE-128K", 16, 128, 0x22, 0x1C, 0x6E},
                DeviceCatalogueEntry::terminator()};
    }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QFile file(programPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(minimal_elf::make(QByteArray("program bytes!!").repeated(50)));
        file.close();
        ASSERT_TRUE(ProgramBlocks::replace(programPath(), ProgramBlocks::kDevVer,
                                           DeviceCatalogue::encodeBlock(sampleEntries())));
        ASSERT_TRUE(ProgramBlocks::replace(programPath(), ProgramBlocks::kDevUpdate, "another block"));
    }

    QString programPath() const { return dir.filePath("Varnel"); }

    void setCatalogueBlock(const QByteArray &block)
    {
        ASSERT_TRUE(ProgramBlocks::replace(programPath(), ProgramBlocks::kDevVer, block));
    }

    // The open is not checked: with the file gone this reads an empty array.
    QByteArray programBytes() const
    {
        QFile file(programPath());
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // Replaces any dialog still open, destroying it first, then waits until the new one is on
    // screen.
    CRostaneDlg &open()
    {
        dialog = std::make_unique<CRostaneDlg>(programPath(), prompter, "Rostane");
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return *dialog;
    }

    ReportList *list() { return findControl<ReportList>(dialog.get(), RostaneDlgId::List); }
    QPushButton *button(RostaneDlgId id) { return findControl<QPushButton>(dialog.get(), id); }
    void click(RostaneDlgId id) { QTest::mouseClick(button(id), Qt::LeftButton); }

    QList<QStringList> rows()
    {
        QList<QStringList> out;
        for (int r = 0; r < list()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 7; ++c)
                cells << list()->text(r, c);
            out << cells;
        }
        return out;
    }

    // Types into a cell through the list's in-place editor, as an operator does.
    void type(int row, int column, const QString &text)
    {
        const QModelIndex index = list()->model()->index(row, column);
        list()->setCurrentIndex(index);
        list()->edit(index);
        auto *editor = list()->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Delete);
        else
            QTest::keyClicks(editor, text);
        // Return commits; processing events and then deferred deletes removes the closed editor,
        // so the next call's findChild can't pick up a stale QLineEdit.
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTemporaryDir dir;
    ScriptedPrompter prompter;
    std::unique_ptr<CRostaneDlg> dialog;
};

// The texts a default-constructed entry shows, as each blank row after a load does.
inline const QStringList kBlankRow{"0x0000", "", "0", "0", "0x00", "0x00", "0x00"};
