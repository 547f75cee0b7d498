#pragma once

#include "nand/NandView.h"
#include "platform/Prompter.h"
#include "varnelctl/ProgressPrinter.h"

#include <QByteArray>

#include <mutex>
#include <optional>

// The NAND window's displays for a command-line operation: messages go to the prompter, the bar
// to the progress printer, what the views would show is kept for the result.
class ConsoleNandView : public NandView {
public:
    ConsoleNandView(Prompter &prompter, QString caption, ProgressPrinter &progress)
        : prompter_(prompter), caption_(std::move(caption)), progress_(progress)
    {
    }

    void setStatus(const QString &) override {}
    void resetProgress() override { progress_.show(0); }
    void setProgress(int percent) override { progress_.show(percent); }
    void setPhase(WorkPhase phase) override { progress_.setPhase(phase); }
    void showInformation(const QString &, int32_t, int32_t) override {}
    void showBadBlockCount(int32_t) override {}
    void showFatStartBlock(int32_t) override {}
    void message(const QString &text, const QString &caption) override;
    void openBlockReadView(std::shared_ptr<const uint8_t[]> data, int64_t size) override;
    void openBadBlockList(int32_t count, const std::vector<int32_t> &blocks) override;
    void restoreControls(Restore) override {}
    void ended(ExchangeResult code) override { code_ = code; }

    ExchangeResult code() const { return code_; }
    // What the block read view would show.
    QByteArray readBlocks() const;
    std::vector<int32_t> badBlocks() const;

private:
    mutable std::mutex mutex_;
    Prompter &prompter_;
    QString caption_;
    ProgressPrinter &progress_;
    ExchangeResult code_ = ExchangeResult(0);
    QByteArray readBlocks_;
    std::vector<int32_t> badBlocks_;
};
