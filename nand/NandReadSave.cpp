/*
 * Saves read block data through QSaveFile, checking in turn for data, a successful open, a full
 * write and a durable commit, and returns the first step that fails.
 */
#include "nand/NandReadSave.h"

#include "platform/DurableFile.h"

#include <QSaveFile>

NandSaveResult saveNandReadData(const QString &path, const uint8_t *data, int64_t size)
{
    if (!data || size <= 0)
        return NandSaveResult::NoData;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return NandSaveResult::CreateFailed;
    if (file.write(reinterpret_cast<const char *>(data), size) != size || !durable::commit(file))
        return NandSaveResult::WriteFailed;
    return NandSaveResult::Saved;
}
