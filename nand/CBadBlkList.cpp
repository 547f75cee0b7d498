/*
 * A dialog that shows the bad block list as read-only text. showList fills the dialog and blocks
 * until the operator closes it, and listText returns what was shown.
 */
#include "CBadBlkList.h"

#include "NandReadTexts.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

CBadBlkList::CBadBlkList(QWidget *parent) : QDialog(parent), list_(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("156"));
    setWindowTitle(QStringLiteral("Bad Block List"));
    QFont font(QStringLiteral("Microsoft Sans Serif"));
    font.setPixelSize(16);
    setFont(font);
    list_->setObjectName(QStringLiteral("1057"));
    list_->setAccessibleName(QStringLiteral("Bad Block List"));
    list_->setReadOnly(true);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    resize(200, 280);
}

void CBadBlkList::showList(int32_t count, const std::vector<int32_t> &blocks)
{
    // The list text uses "\r\n" line ends. Turning them into "\n" gives one line break per line in
    // the widget.
    list_->setPlainText(badBlockListText(count, blocks).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // Moving to the end keeps the last entries of a long list in view when the dialog opens.
    list_->moveCursor(QTextCursor::End);
    list_->ensureCursorVisible();
    list_->setFocus();
    // exec runs the dialog modally, so showList returns only once the dialog is closed.
    exec();
}

QString CBadBlkList::listText() const
{
    // This is the text as shown, with "\n" line ends rather than "\r\n".
    return list_->toPlainText();
}
