#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QPushButton;
class QWidget;

// The download window's keyboard. A focused button takes its own Enter and Space, as its focus
// ring shows; from the list, a start sector being edited and the window itself, Enter and Space
// start the Auto run. Esc never closes the window. While Auto is disabled (no files, or a run is
// active) every other key press is swallowed, a focused button's too while a run is active; Tab
// still moves the focus. Other windows are not touched.
class AutoKeyFilter : public QObject {
    Q_OBJECT
public:
    AutoKeyFilter(QWidget *window, QPushButton *autoButton, std::function<bool()> runActive);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> window_;
    QPointer<QPushButton> auto_;
    std::function<bool()> runActive_;
};
