/*
 * Builds every control of the download window and wires each one to its handler. The window stacks
 * five areas: file buttons with the step line, the download list, the total progress bar, the run
 * buttons, and a grid of socket groups beside the result counters. Each status, yield, step and
 * counter label reserves room for the widest text it can show, measured with every digit in turn,
 * so the layout does not shift while a run writes to it. The single-step buttons start runs
 * through startDownloadRun, and AutoKeyFilter decides where Enter goes.
 */
#include "programming/ui/CDownWindow.h"

#include "programming/ui/AutoKeyFilter.h"
#include "programming/ui/DownWindowIds.h"
#include "programming/SocketYieldText.h"
#include "kit/ControlId.h"
#include "kit/ReportList.h"
#include "kit/ResultLabel.h"
#include "kit/TextProgressBar.h"
#include "records/ui/RunHistoryDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {
// Converts the window's Rgb triple into an opaque QColor.
QColor qcolor(Rgb c)
{
    return QColor(c.red, c.green, c.blue);
}

QPushButton *button(const QString &text, DownWindowId id)
{
    auto *b = withId(new QPushButton(text), id);
    // No button is the dialog's default: the key filter gives Enter to the focused button or Auto.
    b->setAutoDefault(false);
    return b;
}

// Works for QLabel and ResultLabel alike. Only the text colour of the label's palette changes; the
// background is left as it was.
template <class Label>
Label *coloured(Label *label, Rgb colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, qcolor(colour));
    label->setPalette(palette);
    return label;
}

// Every text a socket line shows: the idle and running texts, and each step the runs judge with
// either verdict (a checksum in each of its widest digits).
QStringList socketTexts()
{
    // These texts show alone; each step below shows only with a verdict suffix.
    QStringList texts{QStringLiteral("Ready"), QStringLiteral("Not Used!"), QStringLiteral("Flash Erasing~"),
                      QStringLiteral("Blank Checking~")};
    QStringList steps{QStringLiteral("Read ID"),
                      QStringLiteral("InterFlash Manuf ID"),
                      QStringLiteral("InterFlash Device ID"),
                      QStringLiteral("Blank Check"),
                      QStringLiteral("Blank Check Complete"),
                      QStringLiteral("Sector Erase"),
                      QStringLiteral("Sector Erase Complete"),
                      QStringLiteral("Program Enable"),
                      QStringLiteral("Auto Addr Prog"),
                      QStringLiteral("Auto Prog"),
                      QStringLiteral("Program Disable"),
                      QStringLiteral("Program Complete"),
                      QStringLiteral("Verify Set Addr"),
                      QStringLiteral("Verify Data"),
                      QStringLiteral("Verify Complete"),
                      QStringLiteral("Flash Erase All"),
                      QStringLiteral("Flash Erase All Complete"),
                      QStringLiteral("Download")};
    steps << ResultLabel::everyDigit(QStringLiteral("CheckSum(########)"), u"0123456789ABCDEF");
    // A failed verify chunk names its range; flash addresses of up to five digits keep to the room.
    steps << ResultLabel::everyDigit(QStringLiteral("Verify Data #####~#####"), u"0123456789ABCDEF");
    // Each step gives two texts, one ending in " → OK!" and one in " → ERROR!", so the 18 named
    // steps alone add 36 texts.
    for (const QString &step : std::as_const(steps))
        texts << step + QStringLiteral("  → OK!") << step + QStringLiteral("  → ERROR!");
    return texts;
}
} // namespace

void CDownWindow::buildControls()
{
    setFont(QFont(QStringLiteral("Verdana"), 10));
    setAcceptDrops(true);

    loadFiles_ = button(QStringLiteral("Load Files"), DownWindowId::LoadFiles);
    removeFiles_ = button(QStringLiteral("Remove Files"), DownWindowId::RemoveFiles);
    removeAll_ = button(QStringLiteral("Remove All"), DownWindowId::RemoveAll);
    auto *runHistory = button(QStringLiteral("Run History"), DownWindowId::RunHistory);
    saveAsJob_ = button(QStringLiteral("Save as Job..."), DownWindowId::SaveAsJob);
    saveAsJob_->setAccessibleName(QStringLiteral("Save as Job"));
    // Starts at "0/0". The reserved room fits a pair of 8-digit verify counts and a 5-digit sector
    // number in any digit's width.
    stepLine_ = withId(new ResultLabel(QStringLiteral("0/0"), QStringLiteral("Step")), DownWindowId::StepLine);
    stepLine_->reserveRoomFor(ResultLabel::everyDigit(QStringLiteral("Verify: ########/########[byte]"))
                              << ResultLabel::everyDigit(QStringLiteral("Sector[#####] Erased")));
    auto *top = new QHBoxLayout;
    top->addWidget(loadFiles_);
    top->addWidget(removeFiles_);
    top->addWidget(removeAll_);
    top->addWidget(runHistory);
    top->addWidget(saveAsJob_);
    top->addStretch();
    top->addWidget(stepLine_);

    list_ = withId(new ReportList, DownWindowId::List, QStringLiteral("Download List"));
    list_->setMultipleSelection(true);
    // Column widths for the list. Progress is centred, and the header check box sits on the En
    // column.
    list_->setColumns({{QStringLiteral("No."), 35},
                       {QStringLiteral("En"), 50},
                       {QStringLiteral("Sector No."), 85},
                       {QStringLiteral("Progress"), 160, Qt::AlignCenter},
                       {QStringLiteral("File Name"), 220},
                       {QStringLiteral("CheckSum"), 105},
                       {QStringLiteral("File Path"), 700}});
    list_->setHeaderTextColor(QColor(0, 0, 255));
    list_->setHeaderCheckBox(ColEn);
    // Shown while the list is empty, in the palette's normal text colour.
    list_->setEmptyHint(QStringLiteral("[Load Files] button click to download\r\n\r\n[Mouse Drag & Drop] to download"),
                        palette().color(QPalette::Text));
    list_->setMinimumHeight(160);

    auto *totalGroup = new QGroupBox(QStringLiteral("Total Progress"));
    total_ = withId(new TextProgressBar, DownWindowId::TotalProgress, totalGroup->title());
    total_->setBarColor(QColor(0, 0, 153));
    total_->setBackgroundColor(QColor(255, 255, 255));
    (new QVBoxLayout(totalGroup))->addWidget(total_);

    autoOptionSet_ = button(QStringLiteral("Auto Option Set"), DownWindowId::AutoOptionSet);
    auto_ = button(QStringLiteral("Auto"), DownWindowId::Auto);
    blankCheck_ = button(QStringLiteral("Blank Check"), DownWindowId::BlankCheck);
    program_ = button(QStringLiteral("Program"), DownWindowId::Program);
    verify_ = button(QStringLiteral("Verify"), DownWindowId::Verify);
    checksum_ = withId(new QCheckBox(QStringLiteral("CheckSum")), DownWindowId::CheckSum);
    eraseAll_ = button(QStringLiteral("Erase All"), DownWindowId::EraseAll);
    readMaster_ = button(QStringLiteral("Read Master"), DownWindowId::ReadMaster);
    auto *runButtons = new QHBoxLayout;
    // The run buttons sit in one row in this order, with the CheckSum box among them.
    for (QWidget *w : std::initializer_list<QWidget *>{autoOptionSet_, auto_, blankCheck_, program_, verify_, checksum_,
                                                       eraseAll_, readMaster_})
        runButtons->addWidget(w);

    // Status lines: Verdana bold, 24 pixels of cell height, drawn straight on the group, each
    // wide enough for the longest text a run shows in it.
    QFont statusFont(QStringLiteral("Verdana"));
    statusFont.setPixelSize(20);
    statusFont.setWeight(QFont::Bold);
    const QStringList statusTexts = socketTexts();
    // A yield line keeps room for the mark and two counts of every digit's width.
    const QString widestYield = socketYieldText({~0u, ~0u, SocketYield::kRecentMask});
    QStringList yieldTexts;
    for (const QChar digit : QStringLiteral("0123456789"))
        yieldTexts << QString(widestYield).replace(QRegularExpression(QStringLiteral("[0-9]")), digit);
    auto *sockets = new QGridLayout;
    // Slot 0 goes to row 0, column 0. Slots 1 to 3 fill rows 1 to 3 of column 0, and slots 4 to 6
    // fill rows 1 to 3 of column 1; slot 5, for example, lands at row (4 % 3) + 1 = 2, column 4 /
    // 3 = 1.
    for (int i = 0; i < kSocketSlots; ++i) {
        const QString title = socketName(i);
        auto *group = new QGroupBox(title);
        auto *line =
            coloured(withId(new ResultLabel(QStringLiteral("Ready"), title), socketLineId(i)), colours::kSocketIdle);
        line->setFont(statusFont);
        line->reserveRoomFor(statusTexts);
        // Both lines are kept by slot index so that later updates reach the right socket.
        socketLines_[size_t(i)] = line;
        auto *yield = withId(new ResultLabel(QString(), title + QStringLiteral(" yield")), socketYieldId(i));
        yield->reserveRoomFor(yieldTexts);
        socketYields_[size_t(i)] = yield;
        auto *column = new QVBoxLayout(group);
        // The yield line sits close under its status, so the panel still fits the operator's screen.
        column->setSpacing(0);
        column->addWidget(line);
        column->addWidget(yield);
        // Two columns fit a 1280-pixel screen: MASTER and PACK-1 to 3 on the left, the counters
        // and PACK-4 to 6 on the right.
        sockets->addWidget(group, i == 0 ? 0 : (i - 1) % 3 + 1, i == 0 ? 0 : (i - 1) / 3);
    }

    auto *result = new QGroupBox(QStringLiteral("Downloading Result"));
    auto *counters = new QGridLayout(result);
    // One entry per counter row: caption text, value name, colour, and the ids of the caption and
    // value labels.
    const struct {
        const char *caption;
        const char *name;
        Rgb colour;
        DownWindowId captionId, valueId;
    } rows[] = {{"Total :", "Total", {0, 100, 0}, DownWindowId::TotalCaption, DownWindowId::Total},
                {"Success :", "Success", {0, 0, 255}, DownWindowId::SuccessCaption, DownWindowId::Success},
                {"Fail :", "Fail", {255, 0, 0}, DownWindowId::FailCaption, DownWindowId::Fail}};
    // Value labels start at "0" and are stored in counterValues_ by row: 0 Total, 1 Success, 2
    // Fail.
    for (int r = 0; r < 3; ++r) {
        const QString name = QString::fromLatin1(rows[r].name);
        auto *caption = withId(new QLabel(QString::fromLatin1(rows[r].caption)), rows[r].captionId);
        counters->addWidget(coloured(caption, rows[r].colour), r, 0);
        auto *value = coloured(withId(new ResultLabel(QStringLiteral("0"), name), rows[r].valueId), rows[r].colour);
        // A count is an unsigned 32-bit number.
        value->reserveRoomFor(ResultLabel::everyDigit(QStringLiteral("##########")));
        counterValues_[size_t(r)] = value;
        counters->addWidget(value, r, 1);
    }
    // The value column takes all spare width.
    counters->setColumnStretch(1, 1);
    reset_ = button(QStringLiteral("Reset"), DownWindowId::Reset);
    counters->addWidget(reset_, 3, 0, 1, 2);
    // The result box fills row 0, column 1, beside the MASTER group.
    sockets->addWidget(result, 0, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(list_, 1);
    layout->addWidget(totalGroup);
    layout->addLayout(runButtons);
    layout->addLayout(sockets);

    connect(loadFiles_, &QPushButton::clicked, this, &CDownWindow::loadFiles);
    connect(removeFiles_, &QPushButton::clicked, this, &CDownWindow::removeFiles);
    connect(removeAll_, &QPushButton::clicked, this, &CDownWindow::removeAll);
    // Run History opens its dialog straight from the session and seams, with no slot of its own.
    connect(runHistory, &QPushButton::clicked, this, [this] { RunHistoryDialog::open(session_, seams_, this); });
    connect(saveAsJob_, &QPushButton::clicked, this, &CDownWindow::saveAsJob);
    connect(list_, &ReportList::filesDropped, this, &CDownWindow::addFiles);
    connect(list_, &ReportList::checkBoxClicked, this, &CDownWindow::onCheckBox);
    connect(list_, &ReportList::headerClicked, this, &CDownWindow::onHeader);
    // Each edit made in the list is passed to acceptSectorText with its row and column.
    list_->setEditCheck(
        [this](int row, int column, const QString &text) { return acceptSectorText(row, column, text); });
    // The check box only sets the display's checksum wish and starts nothing.
    connect(checksum_, &QCheckBox::toggled, this, [this](bool on) { display_.setChecksumWanted(on); });
    // Each single-step button starts a run named after its step, with only that step's option
    // chosen.
    connect(blankCheck_, &QPushButton::clicked, this,
            [this] { startDownloadRun(QStringLiteral("Blank Check"), RunOptions::only(&RunOptions::checkBlank)); });
    connect(program_, &QPushButton::clicked, this,
            [this] { startDownloadRun(QStringLiteral("Program"), RunOptions::only(&RunOptions::checkProgram)); });
    connect(verify_, &QPushButton::clicked, this,
            [this] { startDownloadRun(QStringLiteral("Verify"), RunOptions::only(&RunOptions::checkVerify)); });
    connect(auto_, &QPushButton::clicked, this, &CDownWindow::autoRun);
    connect(reset_, &QPushButton::clicked, this, &CDownWindow::resetCounters);
    connect(eraseAll_, &QPushButton::clicked, this, &CDownWindow::eraseAll);
    new AutoKeyFilter(this, auto_, [this] { return session_.gate.isBusy(); });
}
