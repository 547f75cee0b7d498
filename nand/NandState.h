#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// One download file row: chosen by the window, loaded when Download is pressed.
struct NandFileSlot {
    QString name; // without folder, shown in the row
    QString path;
    QByteArray content;
    uint32_t size = 0; // low 32 bits of the file length
};

// What the NAND window knows and holds between operations. It outlives the window's showings.
struct NandState {
    QString deviceName;
    int32_t blockSize = 0;
    int32_t totalBlocks = 0;
    int32_t badBlockCount = 0;
    bool hasBadBlocks = false;
    int32_t fatStartBlock = 0;
    bool infoKnown = false;

    // Only during Read Bad Block and its ending.
    std::vector<int32_t> badBlocks;
    // Only during Read Block and its ending; shared with the view that shows them.
    std::shared_ptr<uint8_t[]> nandReadData;
    int64_t nandReadSize = 0;
    std::unique_ptr<uint8_t[]> blockBuffer;

    std::array<NandFileSlot, 3> fileSlots; // File1, File2, File3
};
