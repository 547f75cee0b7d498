/*
 * A dialog of five check boxes, each tied by position in kOptions to one RunOptions field. A
 * program-initiated show loads the options from the settings and ticks the boxes, and OK reads the
 * boxes back into the same options, saves them, and closes. Every widget's object name is a
 * number.
 */
#include "CAutoRunSelect.h"

#include "RunOptionsStore.h"

#include <QCheckBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
// The object name is the numeric id given, and the accessible name repeats the label.
QCheckBox *checkBox(const QString &text, int id)
{
    auto *b = new QCheckBox(text);
    b->setObjectName(QString::number(id));
    b->setAccessibleName(text);
    return b;
}

// These members are in the same order as the box array in box(); the two lists must change
// together.
constexpr int RunOptions::*kOptions[] = {&RunOptions::checkEraseAll, &RunOptions::checkErase, &RunOptions::checkBlank,
                                         &RunOptions::checkProgram, &RunOptions::checkVerify};
} // namespace

CAutoRunSelect::CAutoRunSelect(const SettingsStore &settings, QWidget *parent) : QDialog(parent), settings_(settings)
{
    setObjectName(QStringLiteral("152"));
    setWindowTitle(QStringLiteral("Auto Run Select"));
    setFont(QFont(QStringLiteral("Verdana"), 10));

    eraseAll_ = checkBox(QStringLiteral("Erase All"), 1059);
    erase_ = checkBox(QStringLiteral("Erase"), 1042);
    blank_ = checkBox(QStringLiteral("Blank Check"), 1039);
    program_ = checkBox(QStringLiteral("Program"), 1040);
    verify_ = checkBox(QStringLiteral("Verify"), 1041);
    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    for (QWidget *w : std::initializer_list<QWidget *>{eraseAll_, erase_, blank_, program_, verify_, ok})
        layout->addWidget(w);

    // Erasing the whole flash makes the per-file erase pointless, so only one of them stays set.
    connect(erase_, &QCheckBox::clicked, this, [this] { eraseAll_->setChecked(false); });
    // clicked comes only from the user, not from setChecked, so unchecking the other box does not
    // trigger its handler in turn.
    connect(eraseAll_, &QCheckBox::clicked, this, [this] { erase_->setChecked(false); });
    connect(ok, &QPushButton::clicked, this, &CAutoRunSelect::accept);
}

// Finds the box at the same position as the member in kOptions. It returns nullptr for any other
// member; the callers here pass only kOptions entries.
QCheckBox *CAutoRunSelect::box(int RunOptions::*option) const
{
    QCheckBox *const boxes[] = {eraseAll_, erase_, blank_, program_, verify_};
    for (size_t i = 0; i < std::size(kOptions); ++i)
        if (kOptions[i] == option)
            return boxes[i];
    return nullptr;
}

void CAutoRunSelect::showEvent(QShowEvent *event)
{
    // Spontaneous shows come from the window system, such as a restore after minimizing; they do
    // not reload, so ticks the user has not saved stay.
    if (!event->spontaneous()) {
        options_ = loadRunOptions(settings_);
        for (auto option : kOptions)
            box(option)->setChecked(options_.*option != 0);
    }
    QDialog::showEvent(event);
}

void CAutoRunSelect::accept()
{
    for (auto option : kOptions)
        options_.*option = box(option)->isChecked() ? 1 : 0;
    saveRunOptions(settings_, options_);
    QDialog::accept();
}
