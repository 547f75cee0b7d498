/*
 * A dialog of five check boxes, each tied by a member pointer to one RunOptions field. Showing the
 * dialog loads the stored options into the boxes; OK writes the boxes back into those fields and
 * saves the options. Checking Erase clears Erase All and the other way round.
 */
#include "programming/ui/CAutoRunSelect.h"

#include "programming/ui/AutoRunSelectIds.h"
#include "kit/ControlId.h"
#include "programming/RunOptionsStore.h"

#include <QCheckBox>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
QCheckBox *checkBox(const QString &text, AutoRunSelectId id)
{
    return withId(new QCheckBox(text), id, text);
}
} // namespace

CAutoRunSelect::CAutoRunSelect(const SettingsStore &settings, QWidget *parent) : QDialog(parent), settings_(settings)
{
    withId(this, AutoRunSelectId::Dialog);
    setWindowTitle(QStringLiteral("Auto Run Select"));
    setFont(QFont(QStringLiteral("Verdana"), 10));

    // The order matters: indexes 0 and 1 are taken below as Erase All and Erase.
    boxes_ = {{{checkBox(QStringLiteral("Erase All"), AutoRunSelectId::EraseAll), &RunOptions::checkEraseAll},
               {checkBox(QStringLiteral("Erase"), AutoRunSelectId::Erase), &RunOptions::checkErase},
               {checkBox(QStringLiteral("Blank Check"), AutoRunSelectId::BlankCheck), &RunOptions::checkBlank},
               {checkBox(QStringLiteral("Program"), AutoRunSelectId::Program), &RunOptions::checkProgram},
               {checkBox(QStringLiteral("Verify"), AutoRunSelectId::Verify), &RunOptions::checkVerify}}};
    auto *ok = new QPushButton(QStringLiteral("OK"));
    withId(ok, AutoRunSelectId::Ok);
    ok->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    for (const OptionBox &b : boxes_)
        layout->addWidget(b.box);
    layout->addWidget(ok);

    // Erasing the whole flash makes the per-file erase pointless, so only one of them stays set,
    // however the operator checks it: mouse, keyboard or assistive technology.
    QCheckBox *eraseAll = boxes_[0].box;
    QCheckBox *erase = boxes_[1].box;
    // Each handler clears the other box only when its own turns on; the clearing fires the other's
    // toggled with false, which does nothing, so the pair never loops.
    connect(erase, &QCheckBox::toggled, eraseAll, [eraseAll](bool on) {
        if (on)
            eraseAll->setChecked(false);
    });
    connect(eraseAll, &QCheckBox::toggled, erase, [erase](bool on) {
        if (on)
            erase->setChecked(false);
    });
    connect(ok, &QPushButton::clicked, this, &CAutoRunSelect::accept);
}

void CAutoRunSelect::showEvent(QShowEvent *event)
{
    // Only a show the program asks for reloads the options; a spontaneous one from the window
    // system keeps the boxes as the operator left them.
    if (!event->spontaneous()) {
        options_ = loadRunOptions(settings_);
        // The boxes show the stored options as they are.
        for (const OptionBox &b : boxes_) {
            // Without the blocker, loading a stored Erase All after a stored Erase would uncheck
            // Erase through the toggled handler.
            const QSignalBlocker quiet(b.box);
            // Any nonzero field counts as checked.
            b.box->setChecked(options_.*b.option != 0);
        }
    }
    QDialog::showEvent(event);
}

void CAutoRunSelect::accept()
{
    for (const OptionBox &b : boxes_)
        options_.*b.option = b.box->isChecked() ? 1 : 0;
    saveRunOptions(settings_, options_);
    QDialog::accept();
}
