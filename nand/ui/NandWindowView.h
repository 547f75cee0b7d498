#pragma once

#include "nand/NandView.h"

#include "platform/GuiBridge.h"
#include "platform/WorkerPrompter.h"

#include <QString>

class CNandFlashManagement;

// The NAND window as its workers see it: every update goes through the window's bridge to the
// GUI thread, in order; progress that shows no new value is dropped there.
class NandWindowView : public NandView {
public:
    NandWindowView(CNandFlashManagement &window, GuiBridge &bridge, Prompter &guiPrompter, QString caption);

    void setStatus(const QString &text) override;
    void resetProgress() override;
    void setProgress(int percent) override;
    void showInformation(const QString &deviceName, int32_t blockSize, int32_t totalBlocks) override;
    void showBadBlockCount(int32_t count) override;
    void showFatStartBlock(int32_t block) override;
    void message(const QString &text, const QString &caption) override;
    void openBlockReadView(std::shared_ptr<const uint8_t[]> data, int64_t size) override;
    void openBadBlockList(int32_t count, const std::vector<int32_t> &blocks) override;
    void restoreControls(Restore kind) override;

    using NandView::message;

private:
    CNandFlashManagement *window_;
    GuiBridge &bridge_;
    WorkerPrompter prompter_;
    QString caption_;
};
