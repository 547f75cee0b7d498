#pragma once

#include <QDialog>

// The About box (dialog 100).
class TallwickAboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit TallwickAboutDialog(QWidget *parent = nullptr);
};
