#pragma once

#include "RunRecords.h"

#include <QDialog>

class QCheckBox;
class SettingsStore;

// Chooses the steps of the Auto run. Opening reads them from the settings; OK writes them back.
// Erase All and Erase exclude each other.
class CAutoRunSelect : public QDialog {
    Q_OBJECT
public:
    explicit CAutoRunSelect(const SettingsStore &settings, QWidget *parent = nullptr);

    RunOptions options() const { return options_; }
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCheckBox *box(int RunOptions::*option) const;

    const SettingsStore &settings_;
    RunOptions options_;
    QCheckBox *eraseAll_ = nullptr;
    QCheckBox *erase_ = nullptr;
    QCheckBox *blank_ = nullptr;
    QCheckBox *program_ = nullptr;
    QCheckBox *verify_ = nullptr;
};
