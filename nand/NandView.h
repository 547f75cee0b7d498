#pragma once

#include "link/Packets.h"
#include "platform/WorkPhase.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// How the NAND operations show themselves; the window implements it.
class NandView {
public:
    enum class Restore {
        Full,
        InfoSuccess,
        InfoFailure, // only Refresh comes back
        AfterBadBlockRead,
    };

    virtual ~NandView() = default;

    virtual void setStatus(const QString &text) = 0;
    virtual void resetProgress() = 0;
    virtual void setProgress(int percent) = 0;
    // What the bar counts from now on; the window doesn't name it.
    virtual void setPhase(WorkPhase) {}
    virtual void showInformation(const QString &deviceName, int32_t blockSize, int32_t totalBlocks) = 0;
    virtual void showBadBlockCount(int32_t count) = 0;
    virtual void showFatStartBlock(int32_t block) = 0;
    // A modal box with an OK button; an empty caption means the program's caption.
    virtual void message(const QString &text, const QString &caption) = 0;
    // Modal; return when the view is closed.
    virtual void openBlockReadView(std::shared_ptr<const uint8_t[]> data, int64_t size) = 0;
    virtual void openBadBlockList(int32_t count, const std::vector<int32_t> &blocks) = 0;
    virtual void restoreControls(Restore kind) = 0;
    // How the operation ended (Finished after a good end), told by its ending before anything
    // else; the window has the log and its message boxes for that.
    virtual void ended(ExchangeResult) {}

    void message(const QString &text) { message(text, QString()); }
};
