/*
 * Collects the distinct jobs of history rows, skipping rows of no job.
 */
#include "records/HistoryFilter.h"

#include <algorithm>

QList<HistoryJob> jobsOf(const QList<HistoryRow> &rows)
{
    QList<HistoryJob> jobs;
    for (const HistoryRow &row : rows)
        if (row.job && !jobs.contains(*row.job))
            jobs.append(*row.job);
    // A stable sort, so jobs whose names differ only in case keep their first-seen order.
    std::stable_sort(jobs.begin(), jobs.end(), [](const HistoryJob &a, const HistoryJob &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return jobs;
}
