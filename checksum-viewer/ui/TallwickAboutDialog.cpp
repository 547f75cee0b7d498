/*
 * Builds the About box as a fixed-size grid: the program icon and the version text on the first
 * row, and an OK button alone at the bottom right that accepts the dialog. The dialog and its OK
 * button carry ids from TallwickAboutDialogId, and the labels get accessible names taken from
 * their own text.
 */
#include "checksum-viewer/ui/TallwickAboutDialog.h"

#include "checksum-viewer/ui/TallwickAboutDialogIds.h"
#include "kit/ControlId.h"
#include "kit/ProgramIcon.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

TallwickAboutDialog::TallwickAboutDialog(QWidget *parent) : QDialog(parent)
{
    withId(this, TallwickAboutDialogId::Dialog);
    setWindowTitle(QStringLiteral("Tallwick 정보"));
    // Only a title bar, a system menu and a close button, so the box has no minimise, maximise or
    // help buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto *icon = new QLabel(this);
    icon->setPixmap(programIcon().pixmap(32, 32));
    icon->setAccessibleName(QStringLiteral("Tallwick"));
    auto *version = new QLabel(QStringLiteral("Tallwick, 버전 1.0"), this);
    version->setAccessibleName(version->text());
    // The button gets its control id and an accessible name that matches its caption.
    auto *ok = withId(new QPushButton(QStringLiteral("확인"), this), TallwickAboutDialogId::Ok, QStringLiteral("확인"));
    // Being the default button, Enter accepts the box as well as a click does.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0, Qt::AlignTop);
    grid->addWidget(version, 0, 1, Qt::AlignTop);
    // Column 2 lies past the stretching text column, so the button sits right of the version text,
    // on the row below it.
    grid->addWidget(ok, 1, 2, Qt::AlignRight | Qt::AlignBottom);
    grid->setColumnStretch(1, 1);
    // The box takes exactly its contents' size and can't be resized.
    grid->setSizeConstraint(QLayout::SetFixedSize);
}
