#pragma once

#include "shell/DeviceInformation.h"

#include <QDialog>
#include <QList>

class ReportList;

// All Device Information (dialog 151): one read-only line per image of the Device folder. It has
// no buttons; the close box or Esc ends it.
class CBinFileInfo : public QDialog {
    Q_OBJECT
public:
    explicit CBinFileInfo(const QList<DeviceInformationRow> &rows, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fitColumns();

    ReportList *list_ = nullptr;
    bool columnsFitted_ = false;
};
