/*
 * Holds the rows the window edits. job() turns the enabled rows into a DownloadJob in current row
 * order, so calling reorder first gives the ascending-start-sector run order.
 */
#include "programming/DownloadRows.h"

#include <algorithm>

void DownloadRows::add(const QString &path, const QString &name, firmware::Format format)
{
    DownloadEntry row;
    row.name = name;
    row.path = path;
    row.format = format;
    rows_.push_back(row);
}

void DownloadRows::remove(const QList<int> &rows)
{
    QList<int> sorted = rows;
    // Erasing from the highest index down keeps lower indexes valid; unique drops repeats so no
    // row is erased twice, and out-of-range indexes are skipped.
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (const int row : sorted)
        if (row >= 0 && row < size())
            rows_.erase(rows_.begin() + row);
}

void DownloadRows::setAllEnabled(bool enabled)
{
    for (DownloadEntry &row : rows_)
        row.enabled = enabled;
}

int DownloadRows::enabledCount() const
{
    return int(std::count_if(rows_.begin(), rows_.end(), [](const DownloadEntry &row) { return row.enabled; }));
}

DownloadJob DownloadRows::job() const
{
    DownloadJob job;
    for (const DownloadEntry &row : rows_)
        if (row.enabled)
            job.append(row.path, row.startSector);
    return job;
}
