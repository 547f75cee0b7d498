/*
 * Keeps a modal busy dialog up while a fetch runs, and turns Cancel into UrlFetch::cancel.
 */
#include "update/ui/CheckingIndicator.h"

#include "update/UrlFetch.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

void CheckingIndicator::waitFor(UrlFetch &fetch)
{
    // The dialog closes only on finished() or Cancel, so a fetch that is already over returns at
    // once.
    if (fetch.isFinished())
        return;
    QDialog dialog(parent_);
    dialog.setObjectName(QStringLiteral("CheckingIndicator"));
    dialog.setWindowTitle(QStringLiteral("<Program Update Check>"));
    dialog.setModal(true);
    auto *layout = new QVBoxLayout(&dialog);
    auto *label = new QLabel(QStringLiteral("Checking for a newer program..."), &dialog);
    auto *bar = new QProgressBar(&dialog);
    // A range of 0..0 makes QProgressBar show a busy indicator instead of a percentage.
    bar->setRange(0, 0);
    bar->setAccessibleName(label->text());
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(label);
    layout->addWidget(bar);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Cancel, Escape and closing the window all reject the dialog, and each of them cancels the
    // fetch.
    QObject::connect(&dialog, &QDialog::rejected, &fetch, &UrlFetch::cancel);
    QObject::connect(&fetch, &UrlFetch::finished, &dialog, &QDialog::accept);
    dialog.exec();
}
