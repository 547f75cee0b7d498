/*
 * Tests ProgramBlocks::read and replace, which keep blocks found by id, type and language in an
 * ELF section named .varnel.blocks. ProgramFile builds a small ELF with minimal_elf::make and puts
 * two blocks into it. The tests check lookup and the section's header, and that replace keeps the
 * program bytes and permissions. They also check that repeated replaces don't grow the file. Files
 * that are not 64-bit little-endian ELF, and damaged ones, must be refused and left byte for byte.
 * Blocks must survive strip and objcopy on copies of this test program.
 */
#include "platform/ProgramBlocks.h"

#include "tests/support/MinimalElf.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace ProgramBlocks;
using namespace minimal_elf;

namespace {
// No open check: a file that can't be opened reads as an empty array, which then fails the
// comparisons that use it.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Truncate, so shorter new contents leave no old bytes at the end.
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

// Byte i is seed + 7*i wrapped to a char, e.g. seed 'p' (112) gives 112, 119, 126; different seeds
// make different blocks of the same length.
QByteArray pattern(int size, char seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 7);
    return bytes;
}

// Runs a binutils program (strip, objcopy) on a file; true when it ends with status 0.
bool runTool(const QString &program, QStringList arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    // A run that takes longer than 60 seconds, crashes or exits with a nonzero code records a
    // failure with the tool's stderr and returns false.
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(' ').toStdString() << ": "
                      << tool.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// A small ELF program file of 1000 bytes of code carrying the catalogue (100 bytes) and a program
// (300 bytes).
struct ProgramFile {
    // Members are initialised in declaration order, so dir must come before path, and code before
    // program, which is built from it.
    QTemporaryDir dir;
    QString path = dir.filePath("Varnel");
    QByteArray code = pattern(1000, 'p');
    // The untouched made file is kept so that programBytes of the file after replaces can be
    // compared with it.
    QByteArray program = make(code);
    QByteArray catalogue = pattern(100, 'c');
    QByteArray rostane = pattern(300, 'r');

    ProgramFile()
    {
        writeAll(path, program);
        // The made file has three sections; the first replace adds the block section as a fourth,
        // and the second adds a block to it.
        EXPECT_TRUE(replace(path, kDevVer, catalogue));
        EXPECT_TRUE(replace(path, kDevUpdate, rostane));
    }

    // The ELF header but e_shoff and e_shnum, the program header table and the code: all that a
    // replace keeps as it was.
    static QByteArray programBytes(const QByteArray &bytes)
    {
        const qsizetype flags = offsetof(Elf64_Ehdr, e_flags);
        const qsizetype shnum = offsetof(Elf64_Ehdr, e_shnum);
        const qsizetype shstrndx = offsetof(Elf64_Ehdr, e_shstrndx);
        // Fields from e_shoff at offset 40 up to e_flags at 48 are skipped, and so is e_shnum from
        // 60 up to e_shstrndx at 62; e_shoff and e_shnum are the only header fields a replace may
        // change. The rest is kept through the end of the 1000 code bytes.
        return bytes.left(offsetof(Elf64_Ehdr, e_shoff)) + bytes.mid(flags, shnum - flags)
               + bytes.mid(shstrndx, kCodeOffset + 1000 - shstrndx);
    }

    // The offset of a field of the block section's header (the last section's).
    qsizetype blockSectionField(const QByteArray &bytes, size_t field) const
    {
        // Relies on the block section being the last one, as it is in the files built here.
        return sectionHeader(bytes, shnum(bytes) - 1) + qsizetype(field);
    }
};
} // namespace

TEST(ProgramBlocks, BlocksAreFoundByTypeIdAndLanguage)
{
    ProgramFile file;
    EXPECT_EQ(read(file.path, kDevVer).data, file.catalogue);
    EXPECT_EQ(read(file.path, kDevUpdate).data, file.rostane);
    // The default type and language are what replace used for both blocks above.
    EXPECT_EQ(read(file.path, kDevVer).error, Error::None);
    // No block was ever written under kAutoUpdate.
    EXPECT_EQ(read(file.path, kAutoUpdate).error, Error::NotFound);
    // Id, type and language match together, so asking for kRcData with language 1033 misses the
    // block written with the defaults.
    EXPECT_EQ(read(file.path, kDevVer, kRcData, 1033).error, Error::NotFound);
    // Type 6 misses for the same reason.
    EXPECT_EQ(read(file.path, kDevVer, 6).error, Error::NotFound);
    const QByteArray bytes = readAll(file.path);
    EXPECT_EQ(ProgramFile::programBytes(bytes), ProgramFile::programBytes(file.program));
    // One section more, named in the string table, neither mapped nor written to memory.
    ASSERT_EQ(shnum(bytes), 4);
    // Index 3 is the section the first replace added.
    const qsizetype blocks = sectionHeader(bytes, 3);
    EXPECT_EQ(get<quint32>(bytes, blocks + offsetof(Elf64_Shdr, sh_type)), quint32(SHT_PROGBITS));
    EXPECT_EQ(get<quint64>(bytes, blocks + offsetof(Elf64_Shdr, sh_flags)), 0u);
    // Section 2 is the section-name string table here, so the block section's name lies at its
    // offset plus sh_name.
    const qsizetype names = qsizetype(get<quint64>(bytes, sectionHeader(bytes, 2) + offsetof(Elf64_Shdr, sh_offset)));
    EXPECT_STREQ(bytes.constData() + names + get<quint32>(bytes, blocks + offsetof(Elf64_Shdr, sh_name)),
                 ".varnel.blocks");
}

TEST(ProgramBlocks, ReplaceKeepsTheProgramsBytesAndThePermissions)
{
    ProgramFile file;
    const auto permissions =
        QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    ASSERT_TRUE(QFile::setPermissions(file.path, permissions));
    const auto permissionsBefore = QFile::permissions(file.path);
    const QByteArray before = readAll(file.path);

    // 576 bytes in place of the 100-byte catalogue, 476 more.
    const QByteArray longer = pattern(576, 'n');
    ASSERT_TRUE(replace(file.path, kDevVer, longer));
    const QByteArray after = readAll(file.path);
    EXPECT_EQ(ProgramFile::programBytes(after), ProgramFile::programBytes(file.program));
    // The file grows by the 476 added bytes, give or take the padding of up to 7 bytes before the
    // moved section header table.
    EXPECT_LE(after.size(), before.size() + 476 + 7); // the section header table is aligned to 8
    EXPECT_GE(after.size(), before.size() + 476 - 7);
    EXPECT_EQ(read(file.path, kDevVer).data, longer);
    EXPECT_EQ(read(file.path, kDevUpdate).data, file.rostane);
    EXPECT_EQ(QFile::permissions(file.path), permissionsBefore);
    EXPECT_TRUE(QFile::permissions(file.path).testFlag(QFile::ExeOwner));

    // Putting the old block back gives the old file byte for byte: replaces do not grow the file.
    ASSERT_TRUE(replace(file.path, kDevVer, file.catalogue));
    EXPECT_EQ(readAll(file.path), before);
    // Five blocks of 300 to 304 bytes with seeds 'a' to 'e' go in, then the original; the file
    // still comes out byte-identical.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(replace(file.path, kDevUpdate, pattern(300 + i, char('a' + i))));
    ASSERT_TRUE(replace(file.path, kDevUpdate, file.rostane));
    EXPECT_EQ(readAll(file.path), before);
}

TEST(ProgramBlocks, ReplaceThenReadRoundTripsEveryBlock)
{
    ProgramFile file;
    const QByteArray freshet = pattern(4097, 'f');
    // A 4097-byte block under an id the file didn't have is added beside the existing ones.
    ASSERT_TRUE(replace(file.path, kAutoUpdate, freshet));
    // An empty block is stored as a real entry: it reads back with Error::None and no data, unlike
    // an id that is missing.
    ASSERT_TRUE(replace(file.path, 7, QByteArray()));
    // The same id under another type and language is a separate block, and the kDevVer block with
    // the defaults stays as it was.
    ASSERT_TRUE(replace(file.path, kDevVer, file.catalogue, nullptr, kRcData, 1033));
    EXPECT_EQ(read(file.path, kDevVer).data, file.catalogue);
    EXPECT_EQ(read(file.path, kDevUpdate).data, file.rostane);
    EXPECT_EQ(read(file.path, kAutoUpdate).data, freshet);
    EXPECT_EQ(read(file.path, 7).error, Error::None);
    EXPECT_TRUE(read(file.path, 7).data.isEmpty());
    EXPECT_EQ(read(file.path, kDevVer, kRcData, 1033).data, file.catalogue);
}

TEST(ProgramBlocks, FilesThatAreNotElfProgramsOrNoFile)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain");
    // No ELF magic at all.
    writeAll(plain, pattern(5000, 'x'));
    const QString tiny = dir.filePath("tiny");
    // The ELF magic alone, far shorter than an ELF header.
    writeAll(tiny, "\x7f"
                   "ELF");
    const QString elf32 = dir.filePath("elf32");
    QByteArray bytes = make(pattern(100, 'p'));
    // A 32-bit class byte in an otherwise good 64-bit file.
    bytes[EI_CLASS] = ELFCLASS32;
    writeAll(elf32, bytes);
    const QString bigEndian = dir.filePath("big-endian");
    bytes = make(pattern(100, 'p'));
    // A big-endian data byte in an otherwise good file.
    bytes[EI_DATA] = ELFDATA2MSB;
    writeAll(bigEndian, bytes);
    const QString noSections = dir.filePath("no-sections");
    bytes = make(pattern(100, 'p'));
    put<quint64>(bytes, offsetof(Elf64_Ehdr, e_shoff), 0);
    put<quint16>(bytes, offsetof(Elf64_Ehdr, e_shnum), 0);
    // No section header table at all: offset, count and string-table index are all zero.
    put<quint16>(bytes, offsetof(Elf64_Ehdr, e_shstrndx), 0);
    writeAll(noSections, bytes);
    const QString withoutBlocks = dir.filePath("without-blocks");
    // A good ELF that has no block section yet, read only.
    writeAll(withoutBlocks, make(pattern(100, 'p')));

    // Each of these reads as NotFound, and replace refuses it with "cannot carry blocks" and
    // leaves its bytes unchanged.
    for (const QString &path : {plain, tiny, elf32, bigEndian, noSections}) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray before = readAll(path);
        EXPECT_EQ(read(path, kDevVer).error, Error::NotFound);
        QString why;
        EXPECT_FALSE(replace(path, kDevVer, "x", &why));
        EXPECT_TRUE(why.contains("cannot carry blocks")) << why.toStdString();
        EXPECT_EQ(readAll(path), before);
    }
    EXPECT_EQ(read(withoutBlocks, kDevVer).error, Error::NotFound);
    // A missing path is CannotOpen, not NotFound.
    EXPECT_EQ(read(dir.filePath("missing"), kDevVer).error, Error::CannotOpen);

    QString why;
    // Replace on a missing path gives a reason and doesn't create the file.
    EXPECT_FALSE(replace(dir.filePath("missing"), kDevVer, "x", &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("missing")));
}

TEST(ProgramBlocks, HostileHeadersAndTablesAreRefusedAndNeverReadPastTheFile)
{
    using Damage = std::function<void(const ProgramFile &, QByteArray &)>;
    // The ELF header starts the file, so a header field's offset is already its file offset.
    const auto header = [](size_t field) { return qsizetype(field); };
    // Returns a function of the file and its bytes giving the file offset of one field of the
    // block section's header.
    const auto section = [](size_t field) {
        return [field](const ProgramFile &f, const QByteArray &b) { return f.blockSectionField(b, field); };
    };
    // The file offset where the block section's data starts, read from that section's sh_offset.
    const auto blockOffset = [section](const ProgramFile &f, const QByteArray &b) {
        return qsizetype(get<quint64>(b, section(offsetof(Elf64_Shdr, sh_offset))(f, b)));
    };
    // Each case damages the bytes of a good file in one way and names the error that read must
    // give for it.
    const struct {
        const char *what;
        Damage damage;
        Error expected;
    } cases[] =
        {
            {"section offset past the end",
             [&](const ProgramFile &f, QByteArray &b) {
        // One byte past the end of the file.
        put<quint64>(b, section(offsetof(Elf64_Shdr, sh_offset))(f, b), quint64(b.size()) + 1);
             },
             Error::Damaged},
            {"section size past the end",
             [&](const ProgramFile &f,
                 QByteArray &b) { put<quint64>(b, section(offsetof(Elf64_Shdr, sh_size))(f, b), quint64(b.size())); },
             Error::Damaged},
            {"section size overflowing the offset",
             [&](const ProgramFile &f,
                 QByteArray &b) { put<quint64>(b, section(offsetof(Elf64_Shdr, sh_size))(f, b), ~quint64(0) - 8); },
             Error::Damaged},
            {"section of no bytes in the file",
             [&](const ProgramFile &f, QByteArray &b) {
        // SHT_NOBITS claims the section takes no bytes in the file.
        put<quint32>(b, section(offsetof(Elf64_Shdr, sh_type))(f, b), SHT_NOBITS);
             },
             Error::Damaged},
      {"shnum huge",
       [&](const ProgramFile &, QByteArray &b) { put<quint16>(b, header(offsetof(Elf64_Ehdr, e_shnum)), 0xFFFF); },
       Error::Damaged},
      {"shnum zero (extended numbering)",
       [&](const ProgramFile &, QByteArray &b) { put<quint16>(b, header(offsetof(Elf64_Ehdr, e_shnum)), 0); },
       Error::Damaged},
      {"shentsize not a section header's",
       [&](const ProgramFile &, QByteArray &b) { put<quint16>(b, header(offsetof(Elf64_Ehdr, e_shentsize)), 40); },
       Error::Damaged},
      {"shoff past the end",
       [&](const ProgramFile &,
           QByteArray &b) { put<quint64>(b, header(offsetof(Elf64_Ehdr, e_shoff)), quint64(b.size()) - 8); },
       Error::Damaged},
      {"shoff overflowing",
       [&](const ProgramFile &,
           QByteArray &b) { put<quint64>(b, header(offsetof(Elf64_Ehdr, e_shoff)), ~quint64(0) - 63); },
       Error::Damaged},
      {"shstrndx past the table",
       [&](const ProgramFile &, QByteArray &b) { put<quint16>(b, header(offsetof(Elf64_Ehdr, e_shstrndx)), 4); },
       Error::Damaged},
      {"shstrndx naming no string table",
       [&](const ProgramFile &, QByteArray &b) { put<quint16>(b, header(offsetof(Elf64_Ehdr, e_shstrndx)), 1); },
       Error::Damaged},
      {"name offset outside the string table",
       [&](const ProgramFile &f,
           QByteArray &b) { put<quint32>(b, section(offsetof(Elf64_Shdr, sh_name))(f, b), 0xFFFFFFF0u); },
       Error::Damaged},
      {"last name not terminated",
       [&](const ProgramFile &, QByteArray &b) {
        // The string table's (section 2's) sh_size.
        const qsizetype size = sectionHeader(b, 2) + qsizetype(offsetof(Elf64_Shdr, sh_size));
        // Shrinking the table by one byte drops the NUL that ends its last name.
        put<quint64>(b, size, get<quint64>(b, size) - 1);
       },
       Error::Damaged},
        {"string table past the end",
         [&](const ProgramFile &, QByteArray &b) {
        // The string table now starts at the end of the file, so all its bytes lie past it.
        put<quint64>(b, sectionHeader(b, 2) + qsizetype(offsetof(Elf64_Shdr, sh_offset)), quint64(b.size()));
         },
         Error::Damaged},
        {"segment past the end",
         [&](const ProgramFile &, QByteArray &b) {
        // The first program header follows the 64-byte ELF header here; its p_filesz is set one
        // byte past the file's size.
        put<quint64>(b, qsizetype(sizeof(Elf64_Ehdr) + offsetof(Elf64_Phdr, p_filesz)), quint64(b.size()) + 1);
         },
         Error::Damaged},
        {"phnum huge",
         [&](const ProgramFile &, QByteArray &b) { put<quint16>(b, header(offsetof(Elf64_Ehdr, e_phnum)), 0xFFFF); },
         Error::Damaged},
        {"two block sections",
         [&](const ProgramFile &f, QByteArray &b) {
        const qsizetype name = section(offsetof(Elf64_Shdr, sh_name))(f, b);
        // Section 1 takes the block section's name offset, so two sections are named
        // .varnel.blocks.
        put<quint32>(b, sectionHeader(b, 1) + qsizetype(offsetof(Elf64_Shdr, sh_name)), get<quint32>(b, name));
         },
         Error::Damaged},
        {"mark changed", [&](const ProgramFile &f, QByteArray &b) { b[blockOffset(f, b) + 7] = '9'; }, Error::Damaged},
        {"entry count past the section",
         [&](const ProgramFile &f, QByteArray &b) { put<quint32>(b, blockOffset(f, b) + 8, 0xFFFFFFFFu); },
         Error::Damaged},
        {"entry size past the section",
         [&](const ProgramFile &f, QByteArray &b) { put<quint32>(b, blockOffset(f, b) + 12 + 12, 0x7FFFFFFFu); },
         Error::Damaged},
        {"entry size short of the section",
         [&](const ProgramFile &f, QByteArray &b) { put<quint32>(b, blockOffset(f, b) + 12 + 12, 99); },
         Error::Damaged},
        {"file truncated in the section header table", [](const ProgramFile &, QByteArray &b) { b.chop(1); },
         Error::Damaged},
        {"file truncated in the block data", [](const ProgramFile &, QByteArray &b) { b.truncate(b.size() / 2 + 300); },
         Error::Damaged},
        {"file truncated in the ELF header", [](const ProgramFile &, QByteArray &b) { b.truncate(40); },
         Error::NotFound},
        };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh file for each case, so no damage carries over.
        ProgramFile file;
        QByteArray bytes = readAll(file.path);
        c.damage(file, bytes);
        writeAll(file.path, bytes);

        EXPECT_EQ(read(file.path, kDevVer).error, c.expected);
        // A refused read gives no data, only the error.
        EXPECT_TRUE(read(file.path, kDevVer).data.isEmpty());
        // The kDevUpdate block is refused too, even though it is a different block.
        EXPECT_EQ(read(file.path, kDevUpdate).error, c.expected);
        QString why;
        EXPECT_FALSE(replace(file.path, kDevVer, "new", &why));
        // The header cut to 40 bytes counts as not an ELF program, so only Damaged cases must say
        // "damaged".
        if (c.expected == Error::Damaged) {
            EXPECT_TRUE(why.contains("damaged")) << why.toStdString();
        }
        // The refused replace leaves the damaged bytes exactly as written.
        EXPECT_EQ(readAll(file.path), bytes);
    }
}

TEST(ProgramBlocks, TheBuildEmbedsTheCatalogueIntoAProgram)
{
    // This test program is built with the catalogue block embedded, as Varnel is.
    const ReadResult block = read(QCoreApplication::applicationFilePath(), kDevVer);
    // The running test program carries the block section, as Varnel does.
    ASSERT_EQ(block.error, Error::None);
    EXPECT_EQ(block.data, readAll(VARNEL_CATALOGUE_BLOCK));
    // The catalogue file at VARNEL_CATALOGUE_BLOCK is 576 bytes, and the embedded block must match
    // it byte for byte.
    EXPECT_EQ(block.data.size(), 576);
}

// The blocks of a built program survive every way Debian's tools and the build strip it, and a
// stripped program takes new blocks (and is stripped again) as well.
TEST(ProgramBlocks, StrippedProgramsKeepTheirBlocksAndTakeNewOnes)
{
    const QString built = QCoreApplication::applicationFilePath();
    const QByteArray catalogue = readAll(VARNEL_CATALOGUE_BLOCK);
    // Each entry is a tool and its options; the file's path is appended last when the tool runs.
    const QList<QPair<QString, QStringList>> strippers = {
        {VARNEL_STRIP, {}},
        {VARNEL_STRIP, {"--strip-all"}},
        {VARNEL_STRIP, {"--strip-unneeded"}},
        {VARNEL_OBJCOPY, {"--strip-debug"}},
        // dh_strip: executables, then shared libraries.
        {VARNEL_STRIP, {"--remove-section=.comment", "--remove-section=.note"}},
        {VARNEL_STRIP, {"--remove-section=.comment", "--remove-section=.note", "--strip-unneeded"}},
    };
    for (const auto &[tool, options] : strippers) {
        SCOPED_TRACE((tool + " " + options.join(' ')).toStdString());
        QTemporaryDir dir;
        const QString path = dir.filePath("program");
        // Each stripping works on a fresh copy of the built program in its own folder.
        ASSERT_TRUE(QFile::copy(built, path));
        ASSERT_TRUE(runTool(tool, options + QStringList{path}));
        // The stripped copy must be smaller than the built program, which proves the tool removed
        // something.
        EXPECT_LT(QFileInfo(path).size(), QFileInfo(built).size());
        EXPECT_EQ(read(path, kDevVer).data, catalogue);

        // A 70000-byte block, much larger than the 576-byte catalogue beside it.
        const QByteArray program = pattern(70000, 'r');
        QString why;
        // Replace works on the stripped file; the second strip then must keep both blocks.
        ASSERT_TRUE(replace(path, kDevUpdate, program, &why)) << why.toStdString();
        EXPECT_EQ(read(path, kDevVer).data, catalogue);
        EXPECT_EQ(read(path, kDevUpdate).data, program);
        ASSERT_TRUE(runTool(tool, options + QStringList{path}));
        EXPECT_EQ(read(path, kDevVer).data, catalogue);
        EXPECT_EQ(read(path, kDevUpdate).data, program);
        // Still a program that runs: the test program lists its tests.
        QProcess run;
        // The stripped and rewritten copy still runs: it lists its own tests, this one included.
        run.start(path, {"--gtest_list_tests"});
        ASSERT_TRUE(run.waitForFinished(60000));
        EXPECT_EQ(run.exitCode(), 0);
        EXPECT_TRUE(run.readAllStandardOutput().contains("StrippedProgramsKeepTheirBlocksAndTakeNewOnes"));
    }

    // A small program file without the section gets it and keeps it through strip.
    QTemporaryDir dir;
    const QString path = dir.filePath("small");
    // make gives a file with no block section; replace adds it, and strip --strip-all then keeps
    // the block.
    writeAll(path, make(pattern(1000, 'p')));
    ASSERT_TRUE(replace(path, kDevVer, catalogue));
    ASSERT_TRUE(runTool(VARNEL_STRIP, {"--strip-all", path}));
    EXPECT_EQ(read(path, kDevVer).data, catalogue);
}
