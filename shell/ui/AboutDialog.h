#pragma once

#include <QDialog>

// The About box (dialog 100).
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget *parent = nullptr);
};
