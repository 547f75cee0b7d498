#include "nand/ui/NandWindowView.h"

#include "nand/ui/CNandFlashManagement.h"

namespace {
enum BridgeKey { ProgressValue };
}

// Updates run on the GUI thread through the bridge, which the window owns: once the window is
// gone no update reaches it.
NandWindowView::NandWindowView(CNandFlashManagement &window, GuiBridge &bridge, Prompter &guiPrompter, QString caption)
    : window_(&window), bridge_(bridge), prompter_(bridge, guiPrompter), caption_(std::move(caption))
{
}

void NandWindowView::setStatus(const QString &text)
{
    bridge_.post([w = window_, text] { w->setStatusText(text); });
}

void NandWindowView::resetProgress()
{
    // Kept under the progress key, so the next value is compared with 0; a bar already at 0
    // needs no reset.
    bridge_.postValue(ProgressValue, 0, [w = window_](qint64) { w->resetProgressBar(); });
}

void NandWindowView::setProgress(int percent)
{
    bridge_.postValue(ProgressValue, percent, [w = window_](qint64 value) { w->setProgressValue(int(value)); });
}

void NandWindowView::showInformation(const QString &deviceName, int32_t blockSize, int32_t totalBlocks)
{
    bridge_.post(
        [w = window_, deviceName, blockSize, totalBlocks] { w->showInformation(deviceName, blockSize, totalBlocks); });
}

void NandWindowView::showBadBlockCount(int32_t count)
{
    bridge_.post([w = window_, count] { w->showBadBlockCount(count); });
}

void NandWindowView::showFatStartBlock(int32_t block)
{
    bridge_.post([w = window_, block] { w->showFatStartBlock(block); });
}

void NandWindowView::message(const QString &text, const QString &caption)
{
    prompter_.message(text, caption.isEmpty() ? caption_ : caption);
}

void NandWindowView::openBlockReadView(std::shared_ptr<const uint8_t[]> data, int64_t size)
{
    bridge_.callVoid([w = window_, data, size] { w->showBlockReadView(data, size); });
}

void NandWindowView::openBadBlockList(int32_t count, const std::vector<int32_t> &blocks)
{
    bridge_.callVoid([w = window_, count, blocks] { w->showBadBlockList(count, blocks); });
}

void NandWindowView::restoreControls(Restore kind)
{
    bridge_.post([w = window_, kind] { w->restoreControls(kind); });
}
