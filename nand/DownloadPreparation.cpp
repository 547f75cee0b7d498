#include "nand/DownloadPreparation.h"

#include "firmware-file/DownloadImage.h"

#include <QFile>
#include <QFileInfo>

#include <limits>

QString prepareNandDownload(NandState &state, const std::array<bool, 3> &fileChecked, bool fatChecked)
{
    if (!fileChecked[0] && !fileChecked[1] && !fileChecked[2] && !fatChecked)
        return QStringLiteral("Download File & FAT Start Block Number are not selected!");
    for (int k = 0; k < 3; ++k) {
        if (!fileChecked[k])
            continue;
        NandFileSlot &slot = state.fileSlots[k];
        slot.content.clear();
        // Opening a pipe or a device could block the window or never end.
        const QFileInfo info(slot.path);
        if (!slot.path.isEmpty() && info.exists() && !info.isFile())
            return QStringLiteral("File%1 is not a regular file!\r\nChoose a file to download.").arg(k + 1);
        QFile file(slot.path);
        if (slot.path.isEmpty() || !file.open(QIODevice::ReadOnly))
            return QStringLiteral("File%1 Open Error!").arg(k + 1);
        // A record file's image goes down from its lowest address, at the chosen block.
        if (firmware::formatOfFile(slot.path) != firmware::Format::Bin) {
            firmware::Loaded loaded = firmware::load(slot.path);
            if (loaded.result == firmware::Loaded::Result::Refused)
                return QStringLiteral("File%1 is refused!\r\n\r\n").arg(k + 1) + loaded.refusal;
            if (!loaded.image)
                return QStringLiteral("File%1 Read Error!").arg(k + 1);
            slot.content = std::move(loaded.image->bytes);
            slot.size = uint32_t(slot.content.size());
            continue;
        }
        // The box takes a 32-bit size; a larger file would be cut to its low 32 bits.
        const qint64 length = file.size();
        if (length > qint64(std::numeric_limits<uint32_t>::max()))
            return QStringLiteral("File%1 is too large (4 GB or more)!\r\nChoose a file smaller than 4 GB.").arg(k + 1);
        slot.size = uint32_t(length);
        slot.content = file.read(length);
        if (slot.content.size() < length)
            return QStringLiteral("File%1 Read Error!").arg(k + 1);
        // An empty file would select a block and write nothing into it.
        if (slot.size == 0)
            return QStringLiteral("File%1 is empty (0 byte)!\r\nChoose a file to download.").arg(k + 1);
    }
    return {};
}
