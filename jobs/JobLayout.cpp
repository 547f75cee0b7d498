/*
 * Checks where a job's files would lie on the flash. placeOf turns each file into a FilePlace by
 * its format: a binary from its sector and size, a HEX or S-record file by reading its addresses.
 * checkJobLayout collects the places in the job's order, lets FileLayout check them together, and
 * wraps every refusal with jobRefused and the job's name.
 */
#include "jobs/JobLayout.h"

#include "jobs/JobFile.h"
#include "jobs/JobPaths.h"

#include "firmware-file/DownloadImage.h"
#include "programming/DownloadFile.h"
#include "programming/FilePlacement.h"

#include <QFileInfo>

#include <variant>

namespace {
std::variant<FilePlace, QString> placeOf(const JobFile &file, const QString &folder, const FlashGeometry &flash)
{
    const QString path = jobPathIn(folder, file.path);
    // The format decides which files need a sector: a binary must have one, and a record file must
    // have none.
    if (firmware::formatOfFile(path) == firmware::Format::Bin) {
        if (!file.sector)
            return QStringLiteral("'%1' is a binary: give it a sector.").arg(file.path);
        // A binary's place is its start sector and its size in bytes, with the flash's sector size
        // as the unit.
        return FilePlace::atUnit(*file.sector, uint64_t(QFileInfo(path).size()), flash.sectorBytes);
    }
    if (file.sector)
        return QStringLiteral("'%1' is a HEX or S-record file, placed by its own addresses: give it no sector.")
            .arg(file.path);
    const DownloadFileRead read = readRecordFile(path);
    // A refused record file brings its own reason; any other failure to read it is reported as
    // unreadable.
    if (read.result == DownloadFileRead::Result::Refused)
        return read.refusal;
    if (read.result != DownloadFileRead::Result::Read)
        return QStringLiteral("'%1' can't be read.").arg(file.path);
    return recordFilePlace(read.file, flash);
}
} // namespace

std::optional<QString> checkJobLayout(const Job &job, const QString &folder, const FlashGeometry &flash)
{
    std::vector<FilePlace> places;
    for (const JobFile &file : job.files) {
        auto place = placeOf(file, folder, flash);
        if (const QString *refusal = std::get_if<QString>(&place))
            return jobRefused(job.name, *refusal);
        places.push_back(std::get<FilePlace>(place));
    }
    if (const auto fault = FileLayout::of(flash).check(places))
        return jobRefused(job.name, fault->fault.lineText(job.files[fault->index].path, QStringLiteral("sector")));
    return std::nullopt;
}
