#include "shell/ui/AboutDialog.h"

#include "shell/ui/AboutDialogIds.h"
#include "kit/ControlId.h"
#include "kit/ProgramIcon.h"
#include "platform/ProductVersion.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AboutDialog::AboutDialog(QWidget *parent) : QDialog(parent)
{
    withId(this, AboutDialogId::Dialog);
    setWindowTitle(QStringLiteral("Varnel 정보(F12)"));

    auto *icon = new QLabel(this);
    icon->setPixmap(programIcon().pixmap(32, 32));
    auto *name = new QLabel(QStringLiteral("Varnel"), this);
    auto *copyright = new QLabel(QStringLiteral("Copyright (C) Morwell"), this);
    // kProductVersion goes in through a printf-style %s, so it must be a C string.
    auto *version = new QLabel(QString::asprintf("Product Version : %s", kProductVersion), this);
    withId(version, AboutDialogId::ProductVersion);
    auto *build = new QLabel(QString::asprintf("BuildNo : %d, match to %s", 2187, "2010-07-07"), this);
    withId(build, AboutDialogId::BuildNo);
    auto *ok = new QPushButton(QStringLiteral("확인"), this);
    withId(ok, AboutDialogId::Ok);
    // Being the default button, OK is pressed by Enter wherever the focus is in the box.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *texts = new QVBoxLayout;
    // Each label's accessible name is its own text, and so is the button's.
    for (QLabel *label : {name, copyright, version, build}) {
        label->setAccessibleName(label->text());
        texts->addWidget(label);
    }
    auto *row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(texts);
    row->addWidget(ok, 0, Qt::AlignTop);
    setLayout(row);
    ok->setAccessibleName(ok->text());
}
