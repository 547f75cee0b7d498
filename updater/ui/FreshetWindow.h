#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// The updater's one small window: what it is doing, how far it is, and what went wrong.
class FreshetWindow : public QWidget {
    Q_OBJECT
public:
    explicit FreshetWindow(QWidget *parent = nullptr);

    void showProgress(const QString &text, int done, int total);
    void showError(const QString &why);

private:
    QLabel *status_;
    QProgressBar *bar_;
    QPushButton *close_;
};
