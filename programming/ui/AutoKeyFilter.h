#pragma once

#include <QObject>
#include <QPointer>

class QPushButton;
class QWidget;

// The download window's keyboard: Enter and Space start the Auto run from anywhere in the
// window, also from a start sector being edited; Esc never closes it; while Auto is disabled
// (no files, or a run is active) every key press is swallowed. Other windows are not touched.
class AutoKeyFilter : public QObject {
    Q_OBJECT
public:
    AutoKeyFilter(QWidget *window, QPushButton *autoButton);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> window_;
    QPointer<QPushButton> auto_;
};
