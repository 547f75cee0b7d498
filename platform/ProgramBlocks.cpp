// Block table layout. The blocks and a table naming them travel in the ELF section
// ".varnel.blocks" of the program file: a SHT_PROGBITS section without SHF_ALLOC, so no loader
// maps it, and no debug or symbol section, so strip (plain, --strip-all, --strip-unneeded),
// objcopy --strip-debug and dh_strip's --remove-section=.comment --remove-section=.note keep it.
// Its data:
//
//   [mark "VRNLBLK2"][u32 entryCount][entry 1] ... [entry n][data of block 1] ... [data of block n]
//
//   entry (16 bytes): u32 type, u32 id, u32 language, u32 size
//
// All numbers little-endian. The data of the blocks lie back to back after the entries, in table
// order, so the table is consistent only when 12 + 16 * entryCount + the sizes is exactly the
// section's size. Only ELF64 little-endian files (what the build makes) carry the section; any
// other file has no blocks.
//
// Everything read comes from an untrusted file: the ELF header's section header table (e_shoff,
// e_shnum, e_shentsize, e_shstrndx), the program header table, every section's name offset and
// its sh_offset + sh_size are checked against the file, and the table against its section, before
// anything they point at is read. A file failing a check is damaged; nothing is ever read past
// the bytes present.
//
// A replace writes the whole new file beside the old one and renames it over it. The section's
// data and then the section header table go at the end of the file, over the old ones when those
// were the file's last bytes (so replaces do not grow it); a file without the section gets one,
// its name appended to the section-name string table, which moves to the end as well. Every byte
// of the program's segments and of its other sections stays where it was.

#include "platform/ProgramBlocks.h"

#include "platform/DurableFile.h"

#include <QFile>
#include <QList>
#include <QSaveFile>
#include <QtEndian>

#include <elf.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace ProgramBlocks {
namespace {

constexpr char kSectionName[] = ".varnel.blocks";
constexpr char kMark[] = "VRNLBLK2";
constexpr quint64 kMarkSize = 8;
constexpr quint64 kHeadSize = 12;
constexpr quint64 kEntrySize = 16;
constexpr quint64 kHeaderTableAlign = 8;

struct Entry {
    uint32_t type = 0;
    uint32_t id = 0;
    uint32_t language = 0;
    uint32_t size = 0;
    quint64 offset = 0; // in the file
};

// A byte range of the file.
struct Range {
    quint64 start = 0;
    quint64 size = 0;
    quint64 end() const { return start + size; }
};

// The parts of an ELF file the blocks need. error: None for a sound ELF64 little-endian file
// (with or without the section), NotFound for any other file, Damaged for headers that point
// outside the file or contradict each other.
struct Elf {
    Error error = Error::None;
    QString why;
    quint64 fileSize = 0;
    quint64 shoff = 0;
    quint16 shstrndx = 0;
    QList<Elf64_Shdr> sections;
    QList<Range> segments; // the program header table and every segment's bytes in the file
    QByteArray names;      // the section-name string table
    int blocks = -1;       // index of ".varnel.blocks", -1 when the file has none
};

// The block table in the section. error: None, or Damaged.
struct Table {
    QList<Entry> entries;
    Error error = Error::None;
};

bool readAt(QFile &file, quint64 offset, quint64 size, QByteArray &out)
{
    if (offset > quint64(file.size()) || size > quint64(file.size()) - offset || !file.seek(qint64(offset)))
        return false;
    out = file.read(qint64(size));
    return quint64(out.size()) == size;
}

// True when [offset, offset + size) lies in a file of fileSize bytes, without overflow.
bool within(quint64 offset, quint64 size, quint64 fileSize)
{
    return offset <= fileSize && size <= fileSize - offset;
}

template <typename T>
T field(const char *base, size_t offset)
{
    return qFromLittleEndian<T>(base + offset);
}

template <typename T>
void setField(char *base, size_t offset, T value)
{
    qToLittleEndian<T>(value, base + offset);
}

Elf64_Shdr decodeSection(const char *raw)
{
    Elf64_Shdr s;
    s.sh_name = field<quint32>(raw, offsetof(Elf64_Shdr, sh_name));
    s.sh_type = field<quint32>(raw, offsetof(Elf64_Shdr, sh_type));
    s.sh_flags = field<quint64>(raw, offsetof(Elf64_Shdr, sh_flags));
    s.sh_addr = field<quint64>(raw, offsetof(Elf64_Shdr, sh_addr));
    s.sh_offset = field<quint64>(raw, offsetof(Elf64_Shdr, sh_offset));
    s.sh_size = field<quint64>(raw, offsetof(Elf64_Shdr, sh_size));
    s.sh_link = field<quint32>(raw, offsetof(Elf64_Shdr, sh_link));
    s.sh_info = field<quint32>(raw, offsetof(Elf64_Shdr, sh_info));
    s.sh_addralign = field<quint64>(raw, offsetof(Elf64_Shdr, sh_addralign));
    s.sh_entsize = field<quint64>(raw, offsetof(Elf64_Shdr, sh_entsize));
    return s;
}

void encodeSection(const Elf64_Shdr &s, char *raw)
{
    setField<quint32>(raw, offsetof(Elf64_Shdr, sh_name), s.sh_name);
    setField<quint32>(raw, offsetof(Elf64_Shdr, sh_type), s.sh_type);
    setField<quint64>(raw, offsetof(Elf64_Shdr, sh_flags), s.sh_flags);
    setField<quint64>(raw, offsetof(Elf64_Shdr, sh_addr), s.sh_addr);
    setField<quint64>(raw, offsetof(Elf64_Shdr, sh_offset), s.sh_offset);
    setField<quint64>(raw, offsetof(Elf64_Shdr, sh_size), s.sh_size);
    setField<quint32>(raw, offsetof(Elf64_Shdr, sh_link), s.sh_link);
    setField<quint32>(raw, offsetof(Elf64_Shdr, sh_info), s.sh_info);
    setField<quint64>(raw, offsetof(Elf64_Shdr, sh_addralign), s.sh_addralign);
    setField<quint64>(raw, offsetof(Elf64_Shdr, sh_entsize), s.sh_entsize);
}

bool hasBytes(const Elf64_Shdr &s)
{
    return s.sh_type != SHT_NOBITS && s.sh_type != SHT_NULL && s.sh_size > 0;
}

Elf damaged(Elf elf, const char *what)
{
    elf.error = Error::Damaged;
    elf.why = QString::fromLatin1(what);
    return elf;
}

Elf readElf(QFile &file)
{
    Elf elf;
    elf.fileSize = quint64(file.size());

    QByteArray head;
    if (!readAt(file, 0, sizeof(Elf64_Ehdr), head) || std::memcmp(head.constData(), ELFMAG, SELFMAG) != 0
        || head[EI_CLASS] != ELFCLASS64 || head[EI_DATA] != ELFDATA2LSB) {
        elf.error = Error::NotFound;
        elf.why = QStringLiteral("it is not an ELF64 little-endian program file");
        return elf;
    }
    const char *h = head.constData();
    elf.shoff = field<quint64>(h, offsetof(Elf64_Ehdr, e_shoff));
    const quint16 shentsize = field<quint16>(h, offsetof(Elf64_Ehdr, e_shentsize));
    const quint16 shnum = field<quint16>(h, offsetof(Elf64_Ehdr, e_shnum));
    elf.shstrndx = field<quint16>(h, offsetof(Elf64_Ehdr, e_shstrndx));
    const quint64 phoff = field<quint64>(h, offsetof(Elf64_Ehdr, e_phoff));
    const quint16 phentsize = field<quint16>(h, offsetof(Elf64_Ehdr, e_phentsize));
    const quint16 phnum = field<quint16>(h, offsetof(Elf64_Ehdr, e_phnum));

    if (elf.shoff == 0 && shnum == 0) {
        elf.error = Error::NotFound;
        elf.why = QStringLiteral("it has no section header table");
        return elf;
    }
    // Extended numbering (e_shnum 0, e_shstrndx SHN_XINDEX) is for files of 0xff00 sections and
    // more, which the build never makes: such a header is refused with the others.
    if (shentsize != sizeof(Elf64_Shdr) || shnum == 0 || elf.shstrndx >= shnum)
        return damaged(elf, "its section header table is damaged");
    QByteArray rawSections;
    if (!within(elf.shoff, quint64(shnum) * sizeof(Elf64_Shdr), elf.fileSize)
        || !readAt(file, elf.shoff, quint64(shnum) * sizeof(Elf64_Shdr), rawSections))
        return damaged(elf, "its section header table lies outside the file");
    for (quint16 i = 0; i < shnum; ++i) {
        const Elf64_Shdr s = decodeSection(rawSections.constData() + i * sizeof(Elf64_Shdr));
        if (hasBytes(s) && !within(s.sh_offset, s.sh_size, elf.fileSize))
            return damaged(elf, "a section lies outside the file");
        elf.sections.append(s);
    }

    if (phnum > 0) {
        QByteArray rawSegments;
        if (phentsize != sizeof(Elf64_Phdr) || !within(phoff, quint64(phnum) * sizeof(Elf64_Phdr), elf.fileSize)
            || !readAt(file, phoff, quint64(phnum) * sizeof(Elf64_Phdr), rawSegments))
            return damaged(elf, "its program header table is damaged");
        elf.segments.append({phoff, quint64(phnum) * sizeof(Elf64_Phdr)});
        for (quint16 i = 0; i < phnum; ++i) {
            const char *raw = rawSegments.constData() + i * sizeof(Elf64_Phdr);
            const Range r{field<quint64>(raw, offsetof(Elf64_Phdr, p_offset)),
                          field<quint64>(raw, offsetof(Elf64_Phdr, p_filesz))};
            if (!within(r.start, r.size, elf.fileSize))
                return damaged(elf, "a segment lies outside the file");
            elf.segments.append(r);
        }
    }

    const Elf64_Shdr &strings = elf.sections[elf.shstrndx];
    if (strings.sh_type != SHT_STRTAB || !readAt(file, strings.sh_offset, strings.sh_size, elf.names))
        return damaged(elf, "its section-name string table is damaged");
    for (qsizetype i = 0; i < elf.sections.size(); ++i) {
        const quint32 name = elf.sections[i].sh_name;
        if (name >= quint64(elf.names.size()))
            return damaged(elf, "a section name lies outside the section-name string table");
        const char *start = elf.names.constData() + name;
        const void *nul = std::memchr(start, 0, size_t(elf.names.size() - name));
        if (!nul)
            return damaged(elf, "a section name is not terminated");
        if (size_t(static_cast<const char *>(nul) - start) == sizeof(kSectionName) - 1
            && std::memcmp(start, kSectionName, sizeof(kSectionName) - 1) == 0) {
            if (elf.blocks >= 0)
                return damaged(elf, "it has two block sections");
            elf.blocks = int(i);
        }
    }
    if (elf.blocks >= 0 && (elf.sections[elf.blocks].sh_type != SHT_PROGBITS || elf.blocks == elf.shstrndx))
        return damaged(elf, "its block section is damaged");
    return elf;
}

// The table of the block section of a sound Elf that has one.
Table readTable(QFile &file, const Elf &elf)
{
    Table table;
    const Elf64_Shdr &section = elf.sections[elf.blocks];
    const quint64 size = section.sh_size;
    QByteArray head;
    if (size < kHeadSize || !readAt(file, section.sh_offset, kHeadSize, head)
        || head.left(kMarkSize) != QByteArray(kMark, kMarkSize)) {
        table.error = Error::Damaged;
        return table;
    }
    const quint64 count = field<quint32>(head.constData(), kMarkSize);
    QByteArray rawEntries;
    if (count > (size - kHeadSize) / kEntrySize
        || !readAt(file, section.sh_offset + kHeadSize, count * kEntrySize, rawEntries)) {
        table.error = Error::Damaged;
        return table;
    }
    quint64 offset = kHeadSize + count * kEntrySize;
    for (quint64 i = 0; i < count; ++i) {
        const char *raw = rawEntries.constData() + i * kEntrySize;
        Entry entry;
        entry.type = field<quint32>(raw, 0);
        entry.id = field<quint32>(raw, 4);
        entry.language = field<quint32>(raw, 8);
        entry.size = field<quint32>(raw, 12);
        entry.offset = section.sh_offset + offset;
        offset += entry.size;
        if (offset > size) {
            table.error = Error::Damaged;
            return table;
        }
        table.entries.append(entry);
    }
    if (offset != size)
        table.error = Error::Damaged;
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

QByteArray sectionBytes(const QList<Entry> &entries, const QList<QByteArray> &blocks)
{
    QByteArray out(qsizetype(kHeadSize + entries.size() * kEntrySize), '\0');
    char *p = out.data();
    std::copy_n(kMark, kMarkSize, p);
    setField<quint32>(p, kMarkSize, quint32(entries.size()));
    p += kHeadSize;
    for (const Entry &e : entries) {
        setField<quint32>(p, 0, e.type);
        setField<quint32>(p, 4, e.id);
        setField<quint32>(p, 8, e.language);
        setField<quint32>(p, 12, e.size);
        p += kEntrySize;
    }
    for (const QByteArray &block : blocks)
        out += block;
    return out;
}

// Where the kept part of the file ends: the regions that are written anew (the section header
// table, the block section, the string table when it grows) are dropped when they are the last
// bytes of the file, with the zero padding before them; the rest, and any region that reaches
// past that point, stays as it was.
quint64 keptSize(const QByteArray &bytes, const Elf &elf, bool movesNames)
{
    QList<Range> moving{{elf.shoff, quint64(elf.sections.size()) * sizeof(Elf64_Shdr)}};
    if (elf.blocks >= 0)
        moving.append({elf.sections[elf.blocks].sh_offset, elf.sections[elf.blocks].sh_size});
    if (movesNames)
        moving.append({elf.sections[elf.shstrndx].sh_offset, elf.sections[elf.shstrndx].sh_size});

    quint64 end = elf.fileSize;
    for (bool dropped = true; dropped;) {
        dropped = false;
        for (qsizetype i = 0; i < moving.size(); ++i) {
            const Range r = moving[i];
            if (r.size == 0 || r.end() > end || end - r.end() >= kHeaderTableAlign)
                continue;
            const bool zeroGap =
                std::all_of(bytes.constData() + r.end(), bytes.constData() + end, [](char c) { return c == 0; });
            if (!zeroGap)
                continue;
            end = r.start;
            moving.removeAt(i);
            dropped = true;
            break;
        }
    }

    QList<Range> staying = elf.segments;
    staying.append({0, sizeof(Elf64_Ehdr)});
    for (qsizetype i = 0; i < elf.sections.size(); ++i) {
        const bool moves = i == elf.blocks || (movesNames && i == elf.shstrndx);
        if (!moves && hasBytes(elf.sections[i]))
            staying.append({elf.sections[i].sh_offset, elf.sections[i].sh_size});
    }
    for (const Range &r : std::as_const(staying))
        if (r.size > 0 && r.end() > end)
            return elf.fileSize;
    return end;
}

void pad(QByteArray &out, quint64 align)
{
    while (quint64(out.size()) % align)
        out.append('\0');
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
    const Elf elf = readElf(file);
    if (elf.error != Error::None)
        return {{}, elf.error};
    if (elf.blocks < 0)
        return {{}, Error::NotFound};
    const Table table = readTable(file, elf);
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
    const Elf elf = readElf(file);
    if (elf.error == Error::Damaged)
        return fail(why, QStringLiteral("the block table of %1 is damaged: %2").arg(programFile, elf.why));
    if (elf.error != Error::None)
        return fail(why, QStringLiteral("%1 cannot carry blocks: %2").arg(programFile, elf.why));
    Table table;
    if (elf.blocks >= 0)
        table = readTable(file, elf);
    if (table.error == Error::Damaged)
        return fail(why, QStringLiteral("the block table of %1 is damaged").arg(programFile));
    if (elf.blocks < 0 && elf.sections.size() + 1 >= SHN_LORESERVE)
        return fail(why, QStringLiteral("%1 has too many sections to add one").arg(programFile));

    QByteArray bytes;
    bool readOk = readAt(file, 0, elf.fileSize, bytes);
    QList<QByteArray> blocks;
    for (const Entry &e : std::as_const(table.entries)) {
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

    const bool addsSection = elf.blocks < 0;
    QByteArray out = bytes.left(qsizetype(keptSize(bytes, elf, addsSection)));
    QList<Elf64_Shdr> sections = elf.sections;
    Elf64_Shdr blockSection{};
    if (addsSection) {
        Elf64_Shdr &strings = sections[elf.shstrndx];
        blockSection.sh_name = quint32(elf.names.size());
        strings.sh_offset = quint64(out.size());
        strings.sh_size = quint64(elf.names.size()) + sizeof(kSectionName);
        out += elf.names;
        out.append(kSectionName, sizeof(kSectionName));
        blockSection.sh_type = SHT_PROGBITS;
        blockSection.sh_addralign = 1;
    } else {
        blockSection = sections[elf.blocks];
    }
    const QByteArray content = sectionBytes(table.entries, blocks);
    blockSection.sh_flags = 0;
    blockSection.sh_addr = 0;
    blockSection.sh_offset = quint64(out.size());
    blockSection.sh_size = quint64(content.size());
    out += content;
    if (addsSection)
        sections.append(blockSection);
    else
        sections[elf.blocks] = blockSection;

    pad(out, kHeaderTableAlign);
    const quint64 shoff = quint64(out.size());
    QByteArray rawSections(sections.size() * qsizetype(sizeof(Elf64_Shdr)), '\0');
    for (qsizetype i = 0; i < sections.size(); ++i)
        encodeSection(sections[i], rawSections.data() + i * sizeof(Elf64_Shdr));
    out += rawSections;
    setField<quint64>(out.data(), offsetof(Elf64_Ehdr, e_shoff), shoff);
    setField<quint16>(out.data(), offsetof(Elf64_Ehdr, e_shnum), quint16(sections.size()));

    QSaveFile save(programFile);
    if (!save.open(QIODevice::WriteOnly))
        return fail(why, QStringLiteral("cannot write %1: %2").arg(programFile, save.errorString()));
    if (save.write(out) != out.size() || !durable::commit(save))
        return fail(why, QStringLiteral("cannot write %1: %2").arg(programFile, save.errorString()));
    return true;
}

} // namespace ProgramBlocks
