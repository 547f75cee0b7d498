#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <utility>

// Record files as SRecord's srec_cat writes them, to check that files from other tools read and
// program as their bytes. srec_cat comes with Debian's srecord, which scripts/test installs.
namespace sreccat {

// Data at its addresses.
using Blocks = QList<std::pair<uint32_t, QByteArray>>;

// One form srec_cat writes; data must lie below `limit`.
struct Variant {
    const char *name;
    const char *extension;
    QStringList options;
    uint64_t limit;
};

// Every Intel HEX and Motorola S-record form: HEX with linear (type 04) and segment (type 02)
// addresses and without either, records of the usual 32 bytes and of the most a line holds; S19, S28 and S37 as
// srec_cat writes them by default (a record count and no end record), with an end record after the count, and with an
// end record only.
inline QList<Variant> variants()
{
    const QString start = QStringLiteral("-execution-start-address=0");
    const QString noCount = QStringLiteral("-disable=data-count");
    return {
        {"HEX linear", "hex", {"-Intel"}, uint64_t(1) << 32},
        {"HEX linear, 255-byte records", "hex", {"-Intel", "-obs=255"}, uint64_t(1) << 32},
        {"HEX segment", "hex", {"-Intel", "-address-length=3"}, uint64_t(1) << 20},
        {"HEX 16-bit", "ihex", {"-Intel", "-address-length=2"}, uint64_t(1) << 16},
        {"S19 count", "s19", {"-Motorola", "-address-length=2"}, uint64_t(1) << 16},
        {"S28 count", "s28", {"-Motorola", "-address-length=3"}, uint64_t(1) << 24},
        {"S37 count", "s37", {"-Motorola", "-address-length=4"}, uint64_t(1) << 32},
        {"S19 count and end", "s19", {"-Motorola", "-address-length=2", start}, uint64_t(1) << 16},
        {"S28 count and end", "srec", {"-Motorola", "-address-length=3", start}, uint64_t(1) << 24},
        {"S37 end only", "mot", {"-Motorola", "-address-length=4", start, noCount}, uint64_t(1) << 32},
    };
}

inline QString program()
{
    return QStandardPaths::findExecutable(QStringLiteral("srec_cat"));
}

// Writes `blocks` as `path` in the variant's form; the error text when srec_cat failed.
inline QString write(const QString &path, const Blocks &blocks, const Variant &variant)
{
    if (program().isEmpty())
        return QStringLiteral("srec_cat not found: install Debian's srecord (scripts/test does)");
    QStringList arguments;
    for (int i = 0; i < blocks.size(); ++i) {
        const QString part = QStringLiteral("%1.part%2").arg(path).arg(i);
        QFile file(part);
        if (!file.open(QIODevice::WriteOnly) || file.write(blocks[i].second) != blocks[i].second.size())
            return QStringLiteral("can't write ") + part;
        arguments << part << QStringLiteral("-binary") << QStringLiteral("-offset")
                  << QStringLiteral("0x%1").arg(blocks[i].first, 0, 16);
    }
    arguments << QStringLiteral("-o") << path << variant.options;
    QProcess process;
    process.start(program(), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("srec_cat %1: %2")
            .arg(arguments.join(' '), QString::fromLocal8Bit(process.readAllStandardError()));
    for (int i = 0; i < blocks.size(); ++i)
        QFile::remove(QStringLiteral("%1.part%2").arg(path).arg(i));
    return QString();
}

// Up to `count` blocks of random bytes, apart from each other, inside [from, to).
inline Blocks randomBlocks(QRandomGenerator &random, uint64_t from, uint64_t to, int count, int maxSize)
{
    Blocks blocks;
    uint64_t at = from + random.bounded(uint32_t(std::min<uint64_t>((to - from) / 2, 0x10000)));
    for (int i = 0; i < count && at < to; ++i) {
        const int size = int(std::min<uint64_t>(1 + random.bounded(uint32_t(maxSize)), to - at));
        QByteArray bytes(size, '\0');
        for (char &b : bytes)
            b = char(random.bounded(256));
        blocks.append({uint32_t(at), bytes});
        at += uint64_t(size) + 1 + random.bounded(uint32_t(300));
    }
    return blocks;
}

// The image the blocks make: from the lowest address to the highest, gaps erased (0xFF).
inline QByteArray imageOf(const Blocks &blocks)
{
    const uint32_t base = blocks.first().first;
    const uint32_t end = blocks.last().first + uint32_t(blocks.last().second.size());
    QByteArray image(qsizetype(end - base), char(0xFF));
    for (const auto &[address, bytes] : blocks)
        image.replace(qsizetype(address - base), bytes.size(), bytes);
    return image;
}

} // namespace sreccat
