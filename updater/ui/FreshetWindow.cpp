/*
 * Builds the status label, the progress bar and an initially disabled Close button; the
 * installer's signals then drive them through showProgress and showError.
 */
#include "updater/ui/FreshetWindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

FreshetWindow::FreshetWindow(QWidget *parent)
    : QWidget(parent), status_(new QLabel(this)), bar_(new QProgressBar(this)),
      close_(new QPushButton(QStringLiteral("Close"), this))
{
    setWindowTitle(QStringLiteral("Freshet"));
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);
    status_->setMinimumWidth(360);
    bar_->setObjectName(QStringLiteral("progress"));
    bar_->setAccessibleName(QStringLiteral("Update progress"));
    // Only showError enables Close, so the button can't close the window while an update is still
    // running.
    close_->setEnabled(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(status_);
    layout->addWidget(bar_);
    layout->addWidget(close_, 0, Qt::AlignRight);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
}

void FreshetWindow::showProgress(const QString &text, int done, int total)
{
    status_->setText(text);
    status_->setAccessibleName(text);
    // A total of 0 gives the range 0..0, which shows a busy bar; the installer's first progress
    // step sends exactly that.
    bar_->setRange(0, total);
    bar_->setValue(done);
}

void FreshetWindow::showError(const QString &why)
{
    status_->setText(why);
    status_->setAccessibleName(why);
    // The bar keeps its last value, so it still shows how far the update got.
    close_->setEnabled(true);
}
