/*
 * Keeps what the NAND engine's views would show, under one mutex, so the command can read it after
 * the work. Messages go to the prompter under the view's own caption when the engine gives none.
 */
#include "varnelctl/ConsoleNandView.h"

void ConsoleNandView::message(const QString &text, const QString &caption)
{
    prompter_.message(text, caption.isEmpty() ? caption_ : caption);
}

void ConsoleNandView::openBlockReadView(std::shared_ptr<const uint8_t[]> data, int64_t size)
{
    std::lock_guard lock(mutex_);
    readBlocks_ = QByteArray(reinterpret_cast<const char *>(data.get()), qsizetype(size));
}

void ConsoleNandView::openBadBlockList(int32_t count, const std::vector<int32_t> &blocks)
{
    std::lock_guard lock(mutex_);
    // A negative count keeps nothing, and a count above the list's length keeps the whole list:
    // count 5 with 3 blocks keeps 3.
    badBlocks_.assign(blocks.begin(), blocks.begin() + std::min<size_t>(size_t(std::max(count, 0)), blocks.size()));
}

QByteArray ConsoleNandView::readBlocks() const
{
    std::lock_guard lock(mutex_);
    return readBlocks_;
}

std::vector<int32_t> ConsoleNandView::badBlocks() const
{
    std::lock_guard lock(mutex_);
    return badBlocks_;
}
