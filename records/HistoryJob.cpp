/*
 * Joins a job's name with the first eight characters of its hash.
 */
#include "records/HistoryJob.h"

QString jobLabel(const HistoryJob &job)
{
    return QStringLiteral("%1 (%2)").arg(job.name, job.sha256.left(8));
}
