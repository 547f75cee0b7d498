/*
 * A modal, read-only dialog for the bad block list text. showList fills it, moves to the end and
 * blocks in exec until the dialog is closed. listText returns the text as shown.
 */
#include "nand/ui/CBadBlkList.h"

#include "nand/ui/BadBlkListIds.h"
#include "kit/ControlId.h"
#include "nand/NandReadTexts.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

CBadBlkList::CBadBlkList(QWidget *parent) : QDialog(parent), list_(new QPlainTextEdit(this))
{
    withId(this, BadBlkListId::Dialog);
    setWindowTitle(QStringLiteral("Bad Block List"));
    setFont(QFont(QStringLiteral("Microsoft Sans Serif"), 12));
    // Its id is also the owning NAND window's File1 name box, which a search by id must find.
    list_->setObjectName(controlName(BadBlkListId::Dialog, BadBlkListId::List));
    list_->setAccessibleName(QStringLiteral("Bad Block List"));
    list_->setReadOnly(true);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    resize(200, 280);
}

void CBadBlkList::showList(int32_t count, const std::vector<int32_t> &blocks)
{
    // The CRLF lines from badBlockListText are turned into \n line ends, so listText returns them
    // in that form.
    list_->setPlainText(badBlockListText(count, blocks).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // The cursor goes to the end so the last block numbers are in view when the dialog opens.
    list_->moveCursor(QTextCursor::End);
    list_->ensureCursorVisible();
    list_->setFocus();
    exec();
}

QString CBadBlkList::listText() const
{
    return list_->toPlainText();
}
