// The block table at the end of a program file: any file is read without a read past its end,
// a damaged table is refused by both reading and replacing, and a replaced block reads back
// while every other block and the program's own bytes stay as they were.
#include "platform/ProgramBlocks.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QFile>
#include <QtEndian>

#include <array>
#include <map>

namespace {
constexpr qsizetype kTrailer = 20;
constexpr std::array<uint32_t, 4> kIds = {ProgramBlocks::kDevVer, ProgramBlocks::kDevUpdate, ProgramBlocks::kAutoUpdate,
                                          7};

QByteArray contents(const QString &path)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// The bytes before the blocks: the whole file when it carries no table.
qsizetype programSizeOf(const QByteArray &file)
{
    if (file.size() < kTrailer || !file.endsWith("VRNLBLK1"))
        return file.size();
    return qsizetype(qFromLittleEndian<quint64>(file.constData() + file.size() - kTrailer));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    const uint32_t id = kIds[in.u8() % kIds.size()];
    const QByteArray block = in.piece();
    const QByteArray before = in.rest();

    const QString path = fuzzFolder().filePath(QStringLiteral("Varnel"));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(before) == before.size());
    }

    bool damaged = false;
    std::map<uint32_t, QByteArray> found;
    for (uint32_t each : kIds) {
        const ProgramBlocks::ReadResult read = ProgramBlocks::read(path, each);
        FUZZ_CHECK(read.error != ProgramBlocks::Error::CannotOpen);
        damaged = damaged || read.error == ProgramBlocks::Error::Damaged;
        if (read.error == ProgramBlocks::Error::None) {
            FUZZ_CHECK(read.data.size() <= before.size());
            found[each] = read.data;
        }
    }
    // Damage is a property of the table, whichever block is asked for.
    for (uint32_t each : kIds)
        FUZZ_CHECK((ProgramBlocks::read(path, each).error == ProgramBlocks::Error::Damaged) == damaged);

    QString why;
    const bool replaced = ProgramBlocks::replace(path, id, block, &why);
    const QByteArray after = contents(path);
    if (damaged) {
        FUZZ_CHECK(!replaced && !why.isEmpty());
        FUZZ_CHECK(after == before);
        return 0;
    }
    FUZZ_CHECK(replaced);
    const qsizetype programSize = programSizeOf(before);
    FUZZ_CHECK(after.left(programSize) == before.left(programSize));
    found[id] = block;
    for (uint32_t each : kIds) {
        const ProgramBlocks::ReadResult read = ProgramBlocks::read(path, each);
        if (found.count(each)) {
            FUZZ_CHECK(read.error == ProgramBlocks::Error::None);
            FUZZ_CHECK(read.data == found[each]);
        } else {
            FUZZ_CHECK(read.error == ProgramBlocks::Error::NotFound);
        }
    }
    return 0;
}
