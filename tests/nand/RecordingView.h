/*
 * A NandView that turns each call an operation makes on its view into state a test can compare.
 * Most calls append a short tagged text to events in call order, while progress, the read view's
 * bytes, the bad block list and restored controls are kept in their own fields.
 */
#pragma once

#include "nand/NandView.h"

#include "tests/support/QtPrinters.h"

#include <QByteArray>
#include <QStringList>

// Records what an operation shows, as short texts in order.
class RecordingView : public NandView {
public:
    QStringList events;
    QStringList messages;
    QByteArray readViewData;
    std::vector<int32_t> badList;
    int readViews = 0;
    int badLists = 0;
    QList<Restore> restores;
    // This is -1 until resetProgress or setProgress runs. setProgress keeps only the latest
    // percent and adds no event, so progress never floods events.
    int lastProgress = -1;

    void setStatus(const QString &text) override { events << QStringLiteral("status:") + text; }
    void resetProgress() override
    {
        events << QStringLiteral("reset");
        lastProgress = 0;
    }
    void setProgress(int percent) override { lastProgress = percent; }
    void showInformation(const QString &name, int32_t blockSize, int32_t totalBlocks) override
    {
        events << QStringLiteral("info:%1,%2,%3").arg(name).arg(blockSize).arg(totalBlocks);
    }
    void showBadBlockCount(int32_t count) override { events << QStringLiteral("bad:%1").arg(count); }
    void showFatStartBlock(int32_t block) override { events << QStringLiteral("fat:%1").arg(block); }
    void message(const QString &text, const QString &caption) override
    {
        // The caption is kept after " | " only when it is not empty, e.g. text "Done" with caption
        // "Erase" gives "Done | Erase". events takes the text alone.
        messages << (caption.isEmpty() ? text : text + QStringLiteral(" | ") + caption);
        events << QStringLiteral("message:") + text;
    }
    void openBlockReadView(std::shared_ptr<const uint8_t[]> data, int64_t size) override
    {
        ++readViews;
        // QByteArray copies size bytes out of data, so the recorded bytes outlive the shared
        // buffer. data must hold at least size bytes.
        readViewData = QByteArray(reinterpret_cast<const char *>(data.get()), qsizetype(size));
    }
    void openBadBlockList(int32_t count, const std::vector<int32_t> &blocks) override
    {
        ++badLists;
        events << QStringLiteral("badlist:%1").arg(count);
        badList = blocks;
    }
    void restoreControls(Restore kind) override { restores << kind; }
};
