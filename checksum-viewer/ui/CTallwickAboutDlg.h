#pragma once

#include <QDialog>

// The About box (dialog 100).
class CTallwickAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTallwickAboutDlg(QWidget *parent = nullptr);
};
