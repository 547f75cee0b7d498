/*
 * Sets or clears the job that a run records and checks again before it runs.
 */
#include "jobs/JobRun.h"

void setRunJob(RunContext &run, const OpenedJob *opened)
{
    if (!opened) {
        run.job.reset();
        run.recheckFiles = nullptr;
        return;
    }
    run.job = opened->recorded();
    // The lambda captures its own copy of the job, so the recheck does not depend on `opened`
    // staying alive.
    run.recheckFiles = [opened = *opened] { return jobChangedRefusal(opened); };
}
