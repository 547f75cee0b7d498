/*
 * Places download files on a memory of equal units and checks that they fit one after another.
 * FilePlace gives a file's start unit, offset and size, either from a given unit or from an
 * address. FileLayout takes files in start order, calling checkStart, then checkEnd, then add,
 * which moves firstFree_ past each accepted file. LayoutFault carries what a refusal needs, such
 * as the file's ordinal and the first free unit, and turns it into command-line, message and log
 * text. check() stops at the first refusal and names the file by its index in the caller's vector.
 */
#include "programming/FilePlacement.h"

#include <algorithm>
#include <numeric>

FilePlace FilePlace::atUnit(int64_t unit, uint64_t size, uint64_t unitBytes)
{
    // A given unit starts at offset 0; placedByFile false makes checkStart also test the unit
    // against the unit count.
    return {unit, 0, size, unitBytes, false};
}

FilePlace FilePlace::atAddress(uint64_t address, uint64_t size, uint64_t unitBytes)
{
    // A memory without units holds no file; the layout refuses it, nothing divides by zero.
    if (unitBytes == 0)
        return {0, address, size, unitBytes, true};
    // Address 0x5100 with 0x1000-byte units gives unit 5, offset 0x100.
    return {int64_t(address / unitBytes), address % unitBytes, size, unitBytes, true};
}

FilePlace recordFilePlace(const DownloadFile &file, const FlashGeometry &flash)
{
    return FilePlace::atAddress(file.address, file.size(), flash.sectorBytes);
}

int64_t FilePlace::unitCount() const
{
    // Rounds the span up to whole units: offset 0x100 plus 0x1000 bytes in 0x1000-byte units spans
    // 0x1100, so two units.
    return unitBytes == 0 ? 0 : int64_t((span() + unitBytes - 1) / unitBytes);
}

QString LayoutFault::lineText(const QString &path, const QString &unit) const
{
    const QString start = QString::number(file.start);
    switch (kind) {
    case Kind::StartPastLast:
        return QStringLiteral("'%1' starts at %2 %3, past the last one (%4).")
            .arg(path, unit, start, QString::number(lastUnit));
    case Kind::StartInsideBefore:
        return QStringLiteral("'%1' starts at %2 %3, inside the file before it (free from %4).")
            .arg(path, unit, start, QString::number(firstFree));
    case Kind::RunsPastEnd: break;
    }
    // RunsPastEnd leaves the switch and gets this text.
    return QStringLiteral("'%1' (%2 bytes from %3 %4) runs past the end of the flash.")
        .arg(path, QString::number(file.span()), unit, start);
}

QString LayoutFault::message(const QString &path) const
{
    switch (kind) {
    case Kind::StartPastLast:
        return QStringLiteral("Start Sector Number를 기입하시오! (") + QString::asprintf("0~%d", int(lastUnit))
               + QStringLiteral(")");
    case Kind::StartInsideBefore:
        // A binary's overlap is reported as a start sector that is too low; a record file's is
        // reported as overlapping data, since its start sector is not editable.
        if (!file.placedByFile)
            return QStringLiteral("Start Sector Number를 기입하시오!")
                   + QString::asprintf("\r\n(%d번째 Write File의 Start Sector Number는 %d 이상이어야 함!!!)", number,
                                       int(firstFree));
        return QStringLiteral("Download Files overlap!\r\n") + path
               + QString::asprintf("\r\n\r\nIts data start in sector %d, where the file before it ends (sector %d).",
                                   int(file.start), int(firstFree) - 1);
    case Kind::RunsPastEnd: break;
    }
    return QStringLiteral("Download File runs past the end of the flash!\r\n") + path
           + QString::asprintf("\r\n\r\n%d byte from 0x%05X end at 0x%05llX, Internal Flash Size = %d[KB]",
                               int(file.size), unsigned(file.address()), static_cast<unsigned long long>(file.end()),
                               int(totalBytes / 1024));
}

QByteArray LayoutFault::logText(const QString &path) const
{
    switch (kind) {
    case Kind::StartPastLast: return "Start Sector Number is over!\r\n";
    case Kind::StartInsideBefore:
        if (!file.placedByFile)
            return "Start Sector Number is over!\r\n"
                   + QString::asprintf("\t%d번째 Write File의 Start Sector Number는 %d 이상이어야 함!!!\r\n\r\n",
                                       number, int(firstFree))
                         .toUtf8();
        return "Download Files overlap! <- " + path.toUtf8()
               + QString::asprintf("\r\n  -> Start Sector = %d, previous file ends in sector %d\r\n", int(file.start),
                                   int(firstFree) - 1)
                     .toUtf8();
    case Kind::RunsPastEnd: break;
    }
    return "Download File runs past the end of the flash! <- " + path.toUtf8()
           + QString::asprintf("\r\n  -> Start Sector = %d, File Size = %d, Internal Flash Size = %d\r\n",
                               int(file.start), int(file.size), int(totalBytes))
                 .toUtf8();
}

FileLayout::FileLayout(uint64_t unitBytes, int64_t units, uint64_t totalBytes)
    : unitBytes_(unitBytes), units_(units), totalBytes_(totalBytes)
{
}

FileLayout FileLayout::of(const FlashGeometry &flash)
{
    return {flash.sectorBytes, flash.sectorCount, flash.flashBytes};
}

FileLayout FileLayout::ofUnits(uint64_t unitBytes, int64_t units)
{
    // The total is units times unitBytes, with a negative unit count counted as zero.
    return {unitBytes, units, unitBytes * uint64_t(std::max<int64_t>(units, 0))};
}

std::optional<LayoutFault> FileLayout::checkStart(const FilePlace &file) const
{
    // A file placed by its own data is judged by where its bytes end, not by its first unit.
    if (!file.placedByFile && (file.start < 0 || file.start >= units_))
        return fault(LayoutFault::Kind::StartPastLast, file);
    // firstFree_ starts at 0, so only a later file can fail here, by starting in a unit an earlier
    // file takes.
    if (file.start < firstFree_)
        return fault(LayoutFault::Kind::StartInsideBefore, file);
    return std::nullopt;
}

std::optional<LayoutFault> FileLayout::checkEnd(const FilePlace &file) const
{
    // A file running past the last unit would have its last units erased and then fail in every
    // chip; it is refused before any chip is touched.
    if (unitBytes_ == 0 || file.end() > totalBytes_)
        return fault(LayoutFault::Kind::RunsPastEnd, file);
    return std::nullopt;
}

void FileLayout::add(const FilePlace &file)
{
    // Only the latest file's end is kept, so files must be added in start order, as check() does.
    firstFree_ = file.nextFree();
    ++laid_;
}

std::optional<FileLayout::Refusal> FileLayout::check(const std::vector<FilePlace> &files)
{
    std::vector<size_t> order(files.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Sorts indexes rather than files, so a refusal can name the caller's position; stable_sort
    // keeps equal starts in their given order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return files[a].start < files[b].start; });
    for (size_t index : order) {
        const FilePlace &file = files[index];
        if (auto refused = checkStart(file))
            return Refusal{index, *refused};
        if (auto refused = checkEnd(file))
            return Refusal{index, *refused};
        add(file);
    }
    return std::nullopt;
}

LayoutFault FileLayout::fault(LayoutFault::Kind kind, const FilePlace &file) const
{
    // number is laid_ + 1, the refused file's 1-based place in start order; lastUnit is units_ -
    // 1.
    return {kind, file, laid_ + 1, firstFree_, units_ - 1, totalBytes_};
}
