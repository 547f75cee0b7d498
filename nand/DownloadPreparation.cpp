#include "DownloadPreparation.h"

#include <QFile>

QString prepareNandDownload(NandState &state, const std::array<bool, 3> &fileChecked, bool fatChecked)
{
    if (!fileChecked[0] && !fileChecked[1] && !fileChecked[2] && !fatChecked)
        return QStringLiteral("Download File & FAT Start Block Number are not selected!");
    for (int k = 0; k < 3; ++k) {
        if (!fileChecked[k])
            continue;
        NandFileSlot &slot = state.fileSlots[k];
        slot.content.clear();
        QFile file(slot.path);
        if (slot.path.isEmpty() || !file.open(QIODevice::ReadOnly))
            return QStringLiteral("File%1 Open Error!").arg(k + 1);
        slot.size = uint32_t(file.size());
        slot.content = file.read(slot.size);
        if (slot.content.size() < qsizetype(slot.size))
            return QStringLiteral("File%1 Read Error!").arg(k + 1);
        // An empty file would select a block and write nothing into it.
        if (slot.size == 0)
            return QStringLiteral("File%1 is empty (0 byte)!\r\nChoose a file to download.").arg(k + 1);
    }
    return {};
}
