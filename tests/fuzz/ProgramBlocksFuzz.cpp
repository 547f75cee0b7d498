// The block section of an ELF program file: any file is read without a read past its end, a
// damaged file (ELF headers or block table) is refused by both reading and replacing and left as
// it was, a file that is no ELF64 program is refused with a reason, and a replaced block reads
// back while every other block, the program's segments and its other sections stay as they were;
// replacing a block with itself changes no byte. The input is either a file's raw bytes or a small
// ELF program (with or without blocks) with some of its bytes changed, so that the headers' checks
// are reached and not only the test of the magic.
#include "platform/ProgramBlocks.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/MinimalElf.h"

#include <QFile>
#include <QtEndian>

#include <array>
#include <map>

namespace {
constexpr std::array<uint32_t, 4> kIds = {ProgramBlocks::kDevVer, ProgramBlocks::kDevUpdate, ProgramBlocks::kAutoUpdate,
                                          7};

QByteArray contents(const QString &path)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}

template <typename T>
bool get(const QByteArray &b, quint64 at, T &out)
{
    if (at > quint64(b.size()) || sizeof(T) > quint64(b.size()) - at)
        return false;
    out = qFromLittleEndian<T>(b.constData() + at);
    return true;
}

// A file's ELF64 little-endian headers, read with a check of every offset (a file that replace
// took must have passed them all).
struct Headers {
    quint64 shoff = 0;
    quint16 shnum = 0, shstrndx = 0;
    QList<std::array<quint64, 2>> segments; // offset, size in the file
    QList<QByteArray> sections;             // each section header's 64 bytes
};

bool headersOf(const QByteArray &b, Headers &h)
{
    if (!b.startsWith(ELFMAG) || b.size() < qsizetype(sizeof(Elf64_Ehdr)) || b[EI_CLASS] != ELFCLASS64
        || b[EI_DATA] != ELFDATA2LSB)
        return false;
    quint64 phoff = 0;
    quint16 phnum = 0;
    get(b, offsetof(Elf64_Ehdr, e_shoff), h.shoff);
    get(b, offsetof(Elf64_Ehdr, e_shnum), h.shnum);
    get(b, offsetof(Elf64_Ehdr, e_shstrndx), h.shstrndx);
    get(b, offsetof(Elf64_Ehdr, e_phoff), phoff);
    get(b, offsetof(Elf64_Ehdr, e_phnum), phnum);
    for (quint16 i = 0; i < phnum; ++i) {
        std::array<quint64, 2> segment{};
        if (!get(b, phoff + i * sizeof(Elf64_Phdr) + offsetof(Elf64_Phdr, p_offset), segment[0])
            || !get(b, phoff + i * sizeof(Elf64_Phdr) + offsetof(Elf64_Phdr, p_filesz), segment[1]))
            return false;
        h.segments.append(segment);
    }
    if (h.shoff > quint64(b.size()) || quint64(h.shnum) * sizeof(Elf64_Shdr) > quint64(b.size()) - h.shoff)
        return false;
    for (quint16 i = 0; i < h.shnum; ++i)
        h.sections.append(b.mid(qsizetype(h.shoff + i * sizeof(Elf64_Shdr)), sizeof(Elf64_Shdr)));
    return true;
}

quint64 sectionField(const QByteArray &header, size_t field)
{
    return field == offsetof(Elf64_Shdr, sh_name) || field == offsetof(Elf64_Shdr, sh_type)
               ? qFromLittleEndian<quint32>(header.constData() + field)
               : qFromLittleEndian<quint64>(header.constData() + field);
}

// The file's bytes in [offset, offset + size), or a null array when they are not all there.
QByteArray range(const QByteArray &b, quint64 offset, quint64 size)
{
    if (offset > quint64(b.size()) || size > quint64(b.size()) - offset)
        return QByteArray();
    return b.mid(qsizetype(offset), qsizetype(size));
}

// What the program is, apart from its blocks, stays: the ELF header but e_shoff and e_shnum, the
// segments' bytes, and every other section's header and bytes (the string table's may move and
// grow by the section's name, keeping its old bytes in front).
void checkProgramKept(const QByteArray &beforeFile, const QByteArray &afterFile, int blocksBefore)
{
    // A segment may hold the ELF header, whose e_shoff and e_shnum a replace sets: those compare as zero.
    QByteArray before = beforeFile, after = afterFile;
    for (QByteArray *file : {&before, &after}) {
        file->replace(offsetof(Elf64_Ehdr, e_shoff), 8, QByteArray(8, '\0'));
        file->replace(offsetof(Elf64_Ehdr, e_shnum), 2, QByteArray(2, '\0'));
    }
    Headers old, now;
    FUZZ_CHECK(headersOf(beforeFile, old));
    FUZZ_CHECK(headersOf(afterFile, now));
    FUZZ_CHECK(before.left(offsetof(Elf64_Ehdr, e_shoff)) == after.left(offsetof(Elf64_Ehdr, e_shoff)));
    FUZZ_CHECK(before.mid(offsetof(Elf64_Ehdr, e_flags), 12) == after.mid(offsetof(Elf64_Ehdr, e_flags), 12));
    FUZZ_CHECK(now.shstrndx == old.shstrndx);
    FUZZ_CHECK(now.shnum == old.shnum + (blocksBefore < 0 ? 1 : 0));
    for (const auto &[offset, size] : old.segments)
        FUZZ_CHECK(range(after, offset, size) == range(before, offset, size));
    for (int i = 0; i < old.shnum; ++i) {
        if (i == blocksBefore)
            continue;
        const QByteArray &was = old.sections[i];
        const QByteArray &is = now.sections[i];
        const quint64 type = sectionField(was, offsetof(Elf64_Shdr, sh_type));
        const quint64 offset = sectionField(was, offsetof(Elf64_Shdr, sh_offset));
        const quint64 size = sectionField(was, offsetof(Elf64_Shdr, sh_size));
        if (i == old.shstrndx) {
            // Compared as the files hold them: a string table may lie over the ELF header's fields.
            const QByteArray names = range(afterFile, sectionField(is, offsetof(Elf64_Shdr, sh_offset)),
                                           sectionField(is, offsetof(Elf64_Shdr, sh_size)));
            FUZZ_CHECK(names.startsWith(range(beforeFile, offset, size)));
            continue;
        }
        FUZZ_CHECK(was == is);
        if (type != SHT_NOBITS && type != SHT_NULL)
            FUZZ_CHECK(range(after, offset, size) == range(before, offset, size));
    }
}

// The index of the block section in a file the library read as sound: the one whose name is
// ".varnel.blocks", else -1.
int blockSectionOf(const QByteArray &b)
{
    Headers h;
    if (!headersOf(b, h) || h.shstrndx >= h.shnum)
        return -1;
    const QByteArray names = range(b, sectionField(h.sections[h.shstrndx], offsetof(Elf64_Shdr, sh_offset)),
                                   sectionField(h.sections[h.shstrndx], offsetof(Elf64_Shdr, sh_size)));
    for (int i = 0; i < h.shnum; ++i) {
        const quint64 name = sectionField(h.sections[i], offsetof(Elf64_Shdr, sh_name));
        if (name < quint64(names.size()) && qstrcmp(names.constData() + name, ".varnel.blocks") == 0)
            return i;
    }
    return -1;
}

// The file the input describes: raw bytes, or a small ELF program (given blocks first when asked)
// with some bytes set.
QByteArray fileOf(FuzzInput &in, const QString &path)
{
    const uint8_t form = in.u8();
    if (form % 3 == 0)
        return in.rest();
    write(path, minimal_elf::make(in.piece()));
    if (form % 3 == 2) {
        for (uint32_t each : kIds)
            if (in.u8() & 1)
                FUZZ_CHECK(ProgramBlocks::replace(path, each, in.piece()));
    }
    QByteArray bytes = contents(path);
    for (int changes = in.u8() % 8; changes > 0 && !bytes.isEmpty(); --changes) {
        const uint16_t at = in.u16();
        const uint8_t value = in.u8();
        if (at == 0xFFFF)
            bytes.truncate(value);
        else
            bytes[at % bytes.size()] = char(value);
    }
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    const uint32_t id = kIds[in.u8() % kIds.size()];
    const QByteArray block = in.piece();
    const QString path = fuzzFolder().filePath(QStringLiteral("Varnel"));
    const QByteArray before = fileOf(in, path);
    write(path, before);

    bool damaged = false;
    std::map<uint32_t, QByteArray> found;
    for (uint32_t each : kIds) {
        const ProgramBlocks::ReadResult read = ProgramBlocks::read(path, each);
        FUZZ_CHECK(read.error != ProgramBlocks::Error::CannotOpen);
        damaged = damaged || read.error == ProgramBlocks::Error::Damaged;
        if (read.error == ProgramBlocks::Error::None) {
            FUZZ_CHECK(read.data.size() <= before.size());
            found[each] = read.data;
        } else {
            FUZZ_CHECK(read.data.isEmpty());
        }
    }
    // Damage is a property of the file, whichever block is asked for.
    for (uint32_t each : kIds)
        FUZZ_CHECK((ProgramBlocks::read(path, each).error == ProgramBlocks::Error::Damaged) == damaged);

    QString why;
    const bool replaced = ProgramBlocks::replace(path, id, block, &why);
    const QByteArray after = contents(path);
    Headers headers;
    const bool elf = headersOf(before, headers) && headers.shnum > 0;
    if (damaged || !replaced) {
        FUZZ_CHECK(!replaced && !why.isEmpty());
        FUZZ_CHECK(after == before);
        // Only a damaged file or one that is no ELF64 program with sections is refused.
        FUZZ_CHECK(damaged || !elf);
        return 0;
    }
    FUZZ_CHECK(elf);
    checkProgramKept(before, after, blockSectionOf(before));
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
    // Replacing a block with itself changes nothing: the section and its header table are
    // rewritten where they were, at the file's end.
    FUZZ_CHECK(ProgramBlocks::replace(path, id, block, &why));
    FUZZ_CHECK(contents(path) == after);
    return 0;
}
