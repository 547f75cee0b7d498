/*
 * Shows a read-only report list of device information with one line per given row, under six fixed
 * column titles in blue. The constructor fills the list and sizes the window from the column
 * shares, capped by the screen's free width. On the first show, the list's width is divided among
 * the columns by the same kShares. By the comment above kShares, a list 1106 pixels wide leaves
 * 1100, so one share is 100 and the columns get 200, 100, 100, 200, 200 and 300.
 */
#include "shell/ui/CBinFileInfo.h"

#include "shell/ui/BinFileInfoIds.h"
#include "kit/ControlId.h"
#include "kit/ReportList.h"

#include <QScreen>
#include <QVBoxLayout>

namespace {
// Column width shares out of 11 of the list's width less 6 pixels.
const QList<int> kShares{2, 1, 1, 2, 2, 3};
// What the window frame takes beside the window on the screen.
constexpr int kFrameAllowance = 16;
} // namespace

CBinFileInfo::CBinFileInfo(const QList<DeviceInformationRow> &rows, QWidget *parent) : QDialog(parent)
{
    withId(this, BinFileInfoId::Dialog);
    setWindowTitle(QStringLiteral("All Device Information"));

    list_ = withId(new ReportList(this), BinFileInfoId::List, windowTitle());
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setColumns({{QStringLiteral("Dev Name"), 100, Qt::AlignLeft},
                       {QStringLiteral("Dev No."), 100, Qt::AlignLeft},
                       {QStringLiteral("Version"), 100, Qt::AlignLeft},
                       {QStringLiteral("Sec Size[KB]"), 100, Qt::AlignLeft},
                       {QStringLiteral("Flash Size[KB]"), 100, Qt::AlignLeft},
                       {QStringLiteral("File Name"), 100, Qt::AlignLeft}});
    list_->setHeaderTextColor(QColor(0, 0, 255));
    list_->setEmptyHint(QStringLiteral("[Load] button click to view the Device List"), QColor(0, 0, 255));

    for (const DeviceInformationRow &row : rows) {
        // Painting is off while one row's cells are set and comes back on after them, so the list
        // repaints a finished row rather than each cell.
        list_->setUpdatesEnabled(false);
        const int line = list_->addRow();
        const QStringList texts = deviceInformationTexts(row);
        // The number of cells set is the number of texts deviceInformationTexts returns, at most
        // the six columns.
        for (int column = 0; column < texts.size(); ++column)
            list_->setText(line, column, texts[column]);
        list_->setUpdatesEnabled(true);
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(list_);
    // Wide enough that every title and every line is shown whole, as far as the screen allows.
    const int wanted = std::max(640, list_->widthForShares(kShares, 11, 6));
    // The height is fixed at 300, and the width is capped so the frame still fits the screen's
    // free area.
    resize(std::min(wanted, screen()->availableGeometry().width() - kFrameAllowance), 300);
}

void CBinFileInfo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // showEvent comes on every show, but the columns are fitted only once. By then the layout has
    // given the list the width that the shares divide.
    if (!columnsFitted_) {
        columnsFitted_ = true;
        fitColumns();
    }
}

void CBinFileInfo::fitColumns()
{
    list_->setColumnShares(kShares, 11, 6);
}
