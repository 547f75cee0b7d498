#pragma once

#include "records/HistoryJob.h"
#include "records/RunHistory.h"

#include <QList>

#include <optional>

// Which runs the history shows: all, or those of one outcome; all, or those that used one
// socket (0 MASTER, 1 to 6 PACK-1 to PACK-6); all, or those of one job or of no job.
struct HistoryFilter {
    std::optional<RunOutcome> outcome;
    std::optional<int> socket;
    // By the job a run carried out: any run, the runs of no job, or the runs of `job`.
    enum class Jobs { Any, None, One };
    Jobs jobs = Jobs::Any;
    HistoryJob job = {};

    bool accepts(const HistoryRow &row) const
    {
        return (!outcome || outcomeOf(row) == *outcome) && (!socket || (row.socketsInUse >> *socket & 1))
               && (jobs == Jobs::Any || (jobs == Jobs::None ? !row.job : row.job == job));
    }
};

// The distinct jobs of `rows`, by name; jobs of one name in the order the rows hold them.
QList<HistoryJob> jobsOf(const QList<HistoryRow> &rows);
