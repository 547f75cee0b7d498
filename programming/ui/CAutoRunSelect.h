#pragma once

#include "programming/RunOptions.h"

#include <QDialog>

#include <array>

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
    struct OptionBox {
        QCheckBox *box;
        int RunOptions::*option;
    };

    const SettingsStore &settings_;
    RunOptions options_;
    // Top to bottom: Erase All, Erase, Blank Check, Program, Verify.
    std::array<OptionBox, 5> boxes_{};
};
