/*
 * Builds a minimal x86-64 executable in memory around a given code blob, and finds its section
 * headers again. `make` lays the file out first: zeroed headers, the code, the names, padding,
 * then the section table. Only then does it fill the header fields, whose offsets depend on the
 * sizes now known. `get` and `put` read and write little-endian fields at byte offsets. The
 * readers at the end use `get` to reach the section header table through the ELF header.
 */
#pragma once

#include <QByteArray>
#include <QtEndian>

#include <elf.h>

#include <cstddef>

// A small ELF64 little-endian program file as the build makes them, for the block tests: the ELF
// header, one program header (a PT_LOAD of the headers and the code), `code` as the section
// ".text", the section-name string table and the section header table (null, .text, .shstrtab).
namespace minimal_elf {
// The code follows the ELF header and the single program header directly: 64 + 56 = 120 bytes.
constexpr qsizetype kCodeOffset = sizeof(Elf64_Ehdr) + sizeof(Elf64_Phdr);

template <typename T>
T get(const QByteArray &bytes, qsizetype offset)
{
    return qFromLittleEndian<T>(bytes.constData() + offset);
}

template <typename T>
void put(QByteArray &bytes, qsizetype offset, T value)
{
    qToLittleEndian<T>(value, bytes.data() + offset);
}

inline QByteArray make(const QByteArray &code)
{
    // The explicit length keeps the embedded nulls; ".text" starts at offset 1 and ".shstrtab" at
    // offset 7.
    const QByteArray names("\0.text\0.shstrtab\0", 17);
    QByteArray out(kCodeOffset, '\0');
    out += code;
    const qsizetype namesOffset = out.size();
    out += names;
    // Pads to a multiple of 8 so the section header table is aligned; with 10 bytes of code, 120 +
    // 10 + 17 = 147 pads to 152.
    while (out.size() % 8)
        out.append('\0');
    const qsizetype shoff = out.size();
    // Three headers, all zero for now; index 0 stays zero as ELF's null section.
    out += QByteArray(3 * sizeof(Elf64_Shdr), '\0');

    out[EI_MAG0] = ELFMAG0;
    out[EI_MAG1] = ELFMAG1;
    out[EI_MAG2] = ELFMAG2;
    out[EI_MAG3] = ELFMAG3;
    out[EI_CLASS] = ELFCLASS64;
    out[EI_DATA] = ELFDATA2LSB;
    out[EI_VERSION] = EV_CURRENT;
    put<quint16>(out, offsetof(Elf64_Ehdr, e_type), ET_EXEC);
    put<quint16>(out, offsetof(Elf64_Ehdr, e_machine), EM_X86_64);
    put<quint32>(out, offsetof(Elf64_Ehdr, e_version), EV_CURRENT);
    put<quint64>(out, offsetof(Elf64_Ehdr, e_phoff), sizeof(Elf64_Ehdr));
    put<quint64>(out, offsetof(Elf64_Ehdr, e_shoff), quint64(shoff));
    put<quint16>(out, offsetof(Elf64_Ehdr, e_ehsize), sizeof(Elf64_Ehdr));
    put<quint16>(out, offsetof(Elf64_Ehdr, e_phentsize), sizeof(Elf64_Phdr));
    put<quint16>(out, offsetof(Elf64_Ehdr, e_phnum), 1);
    put<quint16>(out, offsetof(Elf64_Ehdr, e_shentsize), sizeof(Elf64_Shdr));
    put<quint16>(out, offsetof(Elf64_Ehdr, e_shnum), 3);
    // Section 2, the names table, is the one whose offsets sh_name refers to.
    put<quint16>(out, offsetof(Elf64_Ehdr, e_shstrndx), 2);

    const qsizetype ph = sizeof(Elf64_Ehdr);
    put<quint32>(out, ph + offsetof(Elf64_Phdr, p_type), PT_LOAD);
    put<quint32>(out, ph + offsetof(Elf64_Phdr, p_flags), PF_R | PF_X);
    put<quint64>(out, ph + offsetof(Elf64_Phdr, p_vaddr), 0x400000);
    put<quint64>(out, ph + offsetof(Elf64_Phdr, p_paddr), 0x400000);
    // p_offset stays zero, so the segment maps the file from its start and covers the headers as
    // well as the code.
    put<quint64>(out, ph + offsetof(Elf64_Phdr, p_filesz), quint64(kCodeOffset + code.size()));
    put<quint64>(out, ph + offsetof(Elf64_Phdr, p_memsz), quint64(kCodeOffset + code.size()));
    put<quint64>(out, ph + offsetof(Elf64_Phdr, p_align), 0x1000);

    const qsizetype text = shoff + sizeof(Elf64_Shdr);
    put<quint32>(out, text + offsetof(Elf64_Shdr, sh_name), 1);
    put<quint32>(out, text + offsetof(Elf64_Shdr, sh_type), SHT_PROGBITS);
    put<quint64>(out, text + offsetof(Elf64_Shdr, sh_flags), SHF_ALLOC | SHF_EXECINSTR);
    // The code's address is the segment base plus its file offset, because the segment maps the
    // file from offset 0.
    put<quint64>(out, text + offsetof(Elf64_Shdr, sh_addr), 0x400000 + kCodeOffset);
    put<quint64>(out, text + offsetof(Elf64_Shdr, sh_offset), kCodeOffset);
    put<quint64>(out, text + offsetof(Elf64_Shdr, sh_size), quint64(code.size()));
    put<quint64>(out, text + offsetof(Elf64_Shdr, sh_addralign), 1);

    const qsizetype strings = text + sizeof(Elf64_Shdr);
    // No SHF_ALLOC here: the names table is not loaded, so its sh_addr stays zero.
    put<quint32>(out, strings + offsetof(Elf64_Shdr, sh_name), 7);
    put<quint32>(out, strings + offsetof(Elf64_Shdr, sh_type), SHT_STRTAB);
    put<quint64>(out, strings + offsetof(Elf64_Shdr, sh_offset), quint64(namesOffset));
    put<quint64>(out, strings + offsetof(Elf64_Shdr, sh_size), quint64(names.size()));
    put<quint64>(out, strings + offsetof(Elf64_Shdr, sh_addralign), 1);
    return out;
}

// Where fields of the file's headers lie, read from its ELF header (trusted: the tests' own files).
inline qsizetype shoff(const QByteArray &file)
{
    return qsizetype(get<quint64>(file, offsetof(Elf64_Ehdr, e_shoff)));
}
inline int shnum(const QByteArray &file)
{
    return get<quint16>(file, offsetof(Elf64_Ehdr, e_shnum));
}
inline int shstrndx(const QByteArray &file)
{
    return get<quint16>(file, offsetof(Elf64_Ehdr, e_shstrndx));
}
inline qsizetype sectionHeader(const QByteArray &file, int index)
{
    // Section header `index` lies at e_shoff plus index times 64 bytes.
    return shoff(file) + index * qsizetype(sizeof(Elf64_Shdr));
}
} // namespace minimal_elf
