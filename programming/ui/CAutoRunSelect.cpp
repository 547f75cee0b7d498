#include "programming/ui/CAutoRunSelect.h"

#include "programming/RunOptionsStore.h"

#include <QCheckBox>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
QCheckBox *checkBox(const QString &text, int id)
{
    auto *b = new QCheckBox(text);
    b->setObjectName(QString::number(id));
    b->setAccessibleName(text);
    return b;
}
} // namespace

CAutoRunSelect::CAutoRunSelect(const SettingsStore &settings, QWidget *parent) : QDialog(parent), settings_(settings)
{
    setObjectName(QStringLiteral("152"));
    setWindowTitle(QStringLiteral("Auto Run Select"));
    setFont(QFont(QStringLiteral("Verdana"), 10));

    boxes_ = {{{checkBox(QStringLiteral("Erase All"), 1059), &RunOptions::checkEraseAll},
               {checkBox(QStringLiteral("Erase"), 1042), &RunOptions::checkErase},
               {checkBox(QStringLiteral("Blank Check"), 1039), &RunOptions::checkBlank},
               {checkBox(QStringLiteral("Program"), 1040), &RunOptions::checkProgram},
               {checkBox(QStringLiteral("Verify"), 1041), &RunOptions::checkVerify}}};
    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    for (const OptionBox &b : boxes_)
        layout->addWidget(b.box);
    layout->addWidget(ok);

    // Erasing the whole flash makes the per-file erase pointless, so only one of them stays set,
    // however the operator checks it: mouse, keyboard or assistive technology.
    QCheckBox *eraseAll = boxes_[0].box;
    QCheckBox *erase = boxes_[1].box;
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
    if (!event->spontaneous()) {
        options_ = loadRunOptions(settings_);
        // The boxes show the stored options as they are.
        for (const OptionBox &b : boxes_) {
            const QSignalBlocker quiet(b.box);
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
