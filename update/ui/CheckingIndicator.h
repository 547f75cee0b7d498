#pragma once

#include "update/FetchWait.h"

class QWidget;

// A small modal window with a busy bar and Cancel, shown while the remote description is
// fetched, so the main window keeps repainting and the operator can give up.
class CheckingIndicator : public FetchWait {
public:
    explicit CheckingIndicator(QWidget *parent) : parent_(parent) {}
    void waitFor(UrlFetch &fetch) override;

private:
    QWidget *parent_;
};
