// Block table layout. The blocks and a table naming them are appended to the program file;
// the program's own bytes come first and are never touched:
//
//   [program bytes][data of block 1] ... [data of block n][entry 1] ... [entry n][trailer]
//
//   entry   (16 bytes): u32 type, u32 id, u32 language, u32 size
//   trailer (20 bytes): u64 programSize, u32 entryCount, 8 bytes "VRNLBLK1"
//
// All numbers little-endian. The data of the blocks lie back to back from programSize, in
// table order, and the entries follow the last of them, so the table is consistent only when
// programSize + the sizes + 16 * entryCount + 20 is exactly the file size. A file whose last
// 20 bytes do not end in the mark has no table; one that fails the sum is damaged. Nothing is
// read before both checks pass, so no entry can send a read past the end of the file.

#include "platform/ProgramBlocks.h"

#include "platform/DurableFile.h"

#include <QFile>
#include <QList>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>

namespace ProgramBlocks {
namespace {

constexpr char kMark[] = "VRNLBLK1";
constexpr qint64 kMarkSize = 8;
constexpr qint64 kEntrySize = 16;
constexpr qint64 kTrailerSize = 20;

struct Entry {
    uint32_t type = 0;
    uint32_t id = 0;
    uint32_t language = 0;
    uint32_t size = 0;
    qint64 offset = 0;
};

// error: None for a sound table, NotFound when the file carries none, Damaged otherwise.
struct Table {
    qint64 programSize = 0;
    QList<Entry> entries;
    Error error = Error::None;
};

bool readAt(QFile &file, qint64 offset, qint64 size, QByteArray &out)
{
    if (!file.seek(offset))
        return false;
    out = file.read(size);
    return out.size() == size;
}

Table readTable(QFile &file)
{
    Table table;
    const qint64 fileSize = file.size();
    table.programSize = fileSize;

    QByteArray trailer;
    if (fileSize < kTrailerSize || !readAt(file, fileSize - kTrailerSize, kTrailerSize, trailer)
        || trailer.right(kMarkSize) != QByteArray(kMark, kMarkSize)) {
        table.error = Error::NotFound;
        return table;
    }
    const quint64 programSize = qFromLittleEndian<quint64>(trailer.constData());
    const quint64 count = qFromLittleEndian<quint32>(trailer.constData() + 8);
    const quint64 room = quint64(fileSize - kTrailerSize);
    QByteArray rawEntries;
    if (count > room / kEntrySize || programSize > room - count * kEntrySize
        || !readAt(file, qint64(room - count * kEntrySize), qint64(count * kEntrySize), rawEntries)) {
        table.error = Error::Damaged;
        return table;
    }

    const quint64 dataEnd = room - count * kEntrySize;
    quint64 offset = programSize;
    for (quint64 i = 0; i < count; ++i) {
        const char *raw = rawEntries.constData() + i * kEntrySize;
        Entry entry;
        entry.type = qFromLittleEndian<quint32>(raw);
        entry.id = qFromLittleEndian<quint32>(raw + 4);
        entry.language = qFromLittleEndian<quint32>(raw + 8);
        entry.size = qFromLittleEndian<quint32>(raw + 12);
        entry.offset = qint64(offset);
        offset += entry.size;
        if (offset > dataEnd) {
            table.error = Error::Damaged;
            return table;
        }
        table.entries.append(entry);
    }
    if (offset != dataEnd) {
        table.error = Error::Damaged;
        return table;
    }
    table.programSize = qint64(programSize);
    return table;
}

qsizetype find(const Table &table, uint32_t id, uint32_t type, uint32_t language)
{
    for (qsizetype i = 0; i < table.entries.size(); ++i) {
        const Entry &e = table.entries[i];
        if (e.id == id && e.type == type && e.language == language)
            return i;
    }
    return -1;
}

QByteArray tableBytes(const QList<Entry> &entries, qint64 programSize)
{
    QByteArray out(entries.size() * kEntrySize + kTrailerSize, '\0');
    char *p = out.data();
    for (const Entry &e : entries) {
        qToLittleEndian<quint32>(e.type, p);
        qToLittleEndian<quint32>(e.id, p + 4);
        qToLittleEndian<quint32>(e.language, p + 8);
        qToLittleEndian<quint32>(e.size, p + 12);
        p += kEntrySize;
    }
    qToLittleEndian<quint64>(quint64(programSize), p);
    qToLittleEndian<quint32>(quint32(entries.size()), p + 8);
    std::copy_n(kMark, kMarkSize, p + 12);
    return out;
}

bool fail(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
    return false;
}

} // namespace

ReadResult read(const QString &programFile, uint32_t id, uint32_t type, uint32_t language)
{
    QFile file(programFile);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, Error::CannotOpen};
    const Table table = readTable(file);
    if (table.error != Error::None)
        return {{}, table.error};
    const qsizetype at = find(table, id, type, language);
    if (at < 0)
        return {{}, Error::NotFound};
    ReadResult result;
    if (!readAt(file, table.entries[at].offset, table.entries[at].size, result.data))
        return {{}, Error::Damaged};
    return result;
}

bool replace(const QString &programFile, uint32_t id, const QByteArray &data, QString *why, uint32_t type,
             uint32_t language)
{
    if (quint64(data.size()) > 0xFFFFFFFFu)
        return fail(why, QStringLiteral("the block is larger than 4 GB"));

    QFile file(programFile);
    if (!file.open(QIODevice::ReadOnly))
        return fail(why, QStringLiteral("cannot open %1: %2").arg(programFile, file.errorString()));
    Table table = readTable(file);
    if (table.error == Error::Damaged)
        return fail(why, QStringLiteral("the block table of %1 is damaged").arg(programFile));

    QByteArray program;
    QList<QByteArray> blocks;
    bool readOk = readAt(file, 0, table.programSize, program);
    for (const Entry &e : table.entries) {
        QByteArray block;
        readOk = readOk && readAt(file, e.offset, e.size, block);
        blocks.append(block);
    }
    if (!readOk)
        return fail(why, QStringLiteral("cannot read %1: %2").arg(programFile, file.errorString()));
    file.close();

    const qsizetype at = find(table, id, type, language);
    if (at >= 0) {
        table.entries[at].size = quint32(data.size());
        blocks[at] = data;
    } else {
        table.entries.append({type, id, language, quint32(data.size()), 0});
        blocks.append(data);
    }

    QSaveFile out(programFile);
    if (!out.open(QIODevice::WriteOnly))
        return fail(why, QStringLiteral("cannot write %1: %2").arg(programFile, out.errorString()));
    bool written = out.write(program) == program.size();
    for (const QByteArray &block : blocks)
        written = written && out.write(block) == block.size();
    const QByteArray tail = tableBytes(table.entries, table.programSize);
    written = written && out.write(tail) == tail.size();
    if (!written || !durable::commit(out))
        return fail(why, QStringLiteral("cannot write %1: %2").arg(programFile, out.errorString()));
    return true;
}

} // namespace ProgramBlocks
