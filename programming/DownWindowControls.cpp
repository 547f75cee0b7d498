/*
 * Builds the download window's widgets and layout, then connects their signals to the window's
 * slots. Every widget gets its numeric id as its object name. The window stacks five parts: the
 * file-management row with the step counter, the file list, the total progress bar, the run
 * buttons, and a grid that puts the seven socket status lines beside the result counters. Blank
 * Check, Program and Verify each start a run through startDownloadRun with a RunOptions that
 * selects that one check. Auto, Erase All and Reset go to their own slots, and the CheckSum box
 * only sets whether verification compares checksums.
 */
#include "CDownWindow.h"

#include "AutoKeyFilter.h"
#include "ReportList.h"
#include "TextProgressBar.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Alpha is left at QColor's default, so every display colour is fully opaque.
QColor qcolor(Rgb c)
{
    return QColor(c.red, c.green, c.blue);
}

template <class Widget>
Widget *withId(Widget *widget, int id)
{
    // The id becomes the object name as decimal text, e.g. Load Files carries "1011".
    widget->setObjectName(QString::number(id));
    return widget;
}

QPushButton *button(const QString &text, int id)
{
    // Every push button built here passes through this helper, so none of them is an auto-default
    // button.
    auto *b = withId(new QPushButton(text), id);
    // Enter belongs to the Auto run, never to whichever button has the focus.
    b->setAutoDefault(false);
    return b;
}

QLabel *colouredLabel(const QString &text, int id, Rgb colour, const QString &accessible)
{
    // Colour goes through the label's WindowText palette role rather than a style sheet.
    auto *label = withId(new QLabel(text), id);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, qcolor(colour));
    label->setPalette(palette);
    // The accessible name is given separately because the shown text, such as "Ready" or "0", does
    // not say which socket or counter it belongs to.
    label->setAccessibleName(accessible);
    return label;
}
} // namespace

void CDownWindow::buildControls()
{
    // Set on the window, this font reaches every child that does not set its own, as the status
    // lines do below.
    setFont(QFont(QStringLiteral("Verdana"), 10));
    setAcceptDrops(true);

    loadFiles_ = button(QStringLiteral("Load Files"), 1011);
    removeFiles_ = button(QStringLiteral("Remove Files"), 1012);
    removeAll_ = button(QStringLiteral("Remove All"), 1028);
    stepLine_ = withId(new QLabel(QStringLiteral("0/0")), 1022);
    stepLine_->setAccessibleName(QStringLiteral("Step"));
    auto *top = new QHBoxLayout;
    top->addWidget(loadFiles_);
    top->addWidget(removeFiles_);
    top->addWidget(removeAll_);
    top->addStretch();
    top->addWidget(stepLine_);

    list_ = withId(new ReportList, 1010);
    list_->setAccessibleName(QStringLiteral("Download List"));
    list_->setMultipleSelection(true);
    // Seven columns, each with a caption and a width; only Progress is centred.
    list_->setColumns({{QStringLiteral("No."), 35},
                       {QStringLiteral("En"), 50},
                       {QStringLiteral("Sector No."), 85},
                       {QStringLiteral("Progress"), 160, Qt::AlignCenter},
                       {QStringLiteral("File Name"), 220},
                       {QStringLiteral("CheckSum"), 105},
                       {QStringLiteral("File Path"), 700}});
    list_->setHeaderTextColor(QColor(0, 0, 255));
    // The En column's header gets a check box; its clicks reach onCheckBox and onHeader through
    // the connections below.
    list_->setHeaderCheckBox(ColEn);
    // Shown while the list has no rows, in the window's normal text colour.
    list_->setEmptyHint(QStringLiteral("[Load Files] button click to download\r\n\r\n[Mouse Drag & Drop] to download"),
                        palette().color(QPalette::Text));
    list_->setMinimumHeight(160);

    auto *totalGroup = new QGroupBox(QStringLiteral("Total Progress"));
    total_ = withId(new TextProgressBar, 1008);
    total_->setAccessibleName(totalGroup->title());
    total_->setBarColor(QColor(0, 0, 153));
    total_->setBackgroundColor(QColor(255, 255, 255));
    (new QVBoxLayout(totalGroup))->addWidget(total_);

    autoOptionSet_ = button(QStringLiteral("Auto Option Set"), 1041);
    auto_ = button(QStringLiteral("Auto"), 1013);
    blankCheck_ = button(QStringLiteral("Blank Check"), 1029);
    program_ = button(QStringLiteral("Program"), 1030);
    verify_ = button(QStringLiteral("Verify"), 1031);
    // A check box, not a button: toggling it only sets display_.setChecksumWanted, which the
    // verify step reads to decide whether per-socket checksums are judged.
    checksum_ = withId(new QCheckBox(QStringLiteral("CheckSum")), 1096);
    eraseAll_ = button(QStringLiteral("Erase All"), 1032);
    readMaster_ = button(QStringLiteral("Read Master"), 1042);
    auto *runButtons = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{autoOptionSet_, auto_, blankCheck_, program_, verify_, checksum_,
                                                       eraseAll_, readMaster_})
        runButtons->addWidget(w);

    // Status lines: Verdana bold, 24 pixels of cell height, drawn straight on the group.
    QFont statusFont(QStringLiteral("Verdana"));
    statusFont.setPixelSize(20);
    statusFont.setWeight(QFont::Bold);
    auto *sockets = new QGridLayout;
    // Grid placement traced: MASTER goes to row 0, column 0; socket 1 to row 0, column 1; socket 3
    // to row 2, column 1; socket 4 to row (4-1)%3 = 0, column (4-1)/3+1 = 2.
    for (int i = 0; i < kSocketSlots; ++i) {
        // The group title doubles as the status line's accessible name.
        const QString title = i == 0 ? QStringLiteral("MASTER") : QStringLiteral("PACK-%1").arg(i);
        auto *group = new QGroupBox(title);
        // Socket i's status line gets id 1015 + i and starts in the idle colour with "Ready".
        socketLines_[size_t(i)] = colouredLabel(QStringLiteral("Ready"), 1015 + i, colours::kSocketIdle, title);
        socketLines_[size_t(i)]->setFont(statusFont);
        socketLines_[size_t(i)]->setMinimumWidth(260);
        (new QVBoxLayout(group))->addWidget(socketLines_[size_t(i)]);
        // MASTER above the counters, the PACK sockets in two columns of three beside them.
        sockets->addWidget(group, i == 0 ? 0 : (i - 1) % 3, i == 0 ? 0 : (i - 1) / 3 + 1);
    }

    auto *result = new QGroupBox(QStringLiteral("Downloading Result"));
    auto *counters = new QGridLayout(result);
    // Each row pairs a caption label with a value label in the same colour. Captions take ids 1033
    // to 1035, and values take 1036 to 1038.
    const struct {
        const char *caption;
        const char *name;
        Rgb colour;
    } rows[] = {{"Total :", "Total", {0, 100, 0}}, {"Success :", "Success", {0, 0, 255}}, {"Fail :", "Fail", {255, 0, 0}}};
    for (int r = 0; r < 3; ++r) {
        const QString name = QString::fromLatin1(rows[r].name);
        counters->addWidget(colouredLabel(QString::fromLatin1(rows[r].caption), 1033 + r, rows[r].colour, name), r, 0);
        // The value labels are kept so the counts can be rewritten later; the captions are not
        // kept.
        counterValues_[size_t(r)] = colouredLabel(QStringLiteral("0"), 1036 + r, rows[r].colour, name);
        counters->addWidget(counterValues_[size_t(r)], r, 1);
    }
    reset_ = button(QStringLiteral("Reset"), 1040);
    // Reset sits in row 3 and spans both counter columns.
    counters->addWidget(reset_, 3, 0, 1, 2);
    // The result group fills column 0 from row 1 over two rows, under MASTER and beside PACK rows
    // 1 and 2.
    sockets->addWidget(result, 1, 0, 2, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    // Stretch factor 1 gives the file list all spare vertical space; the other parts keep their
    // natural height.
    layout->addWidget(list_, 1);
    layout->addWidget(totalGroup);
    layout->addLayout(runButtons);
    layout->addLayout(sockets);

    connect(loadFiles_, &QPushButton::clicked, this, &CDownWindow::loadFiles);
    connect(removeFiles_, &QPushButton::clicked, this, &CDownWindow::removeFiles);
    connect(removeAll_, &QPushButton::clicked, this, &CDownWindow::removeAll);
    connect(list_, &ReportList::filesDropped, this, &CDownWindow::addFiles);
    connect(list_, &ReportList::checkBoxClicked, this, &CDownWindow::onCheckBox);
    connect(list_, &ReportList::headerClicked, this, &CDownWindow::onHeader);
    // An edit of a list cell is passed with its row, column and new text to acceptSectorText,
    // whose result decides whether the edit is accepted.
    list_->setEditCheck([this](int row, int column, const QString &text) { return acceptSectorText(row, column, text); });
    connect(checksum_, &QCheckBox::toggled, this, [this](bool on) { display_.setChecksumWanted(on); });
    connect(blankCheck_, &QPushButton::clicked, this, [this] { startDownloadRun(RunOptions::only(&RunOptions::checkBlank)); });
    connect(program_, &QPushButton::clicked, this, [this] { startDownloadRun(RunOptions::only(&RunOptions::checkProgram)); });
    connect(verify_, &QPushButton::clicked, this, [this] { startDownloadRun(RunOptions::only(&RunOptions::checkVerify)); });
    connect(auto_, &QPushButton::clicked, this, &CDownWindow::autoRun);
    connect(reset_, &QPushButton::clicked, this, &CDownWindow::resetCounters);
    connect(eraseAll_, &QPushButton::clicked, this, &CDownWindow::eraseAll);
    // Created without being stored and given the window and the Auto button. Together with
    // autoDefault being off on every button, Enter is not taken by whichever button has the focus.
    new AutoKeyFilter(this, auto_);
}
