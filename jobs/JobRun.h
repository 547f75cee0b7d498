#pragma once

#include "jobs/OpenedJob.h"
#include "programming/RunContext.h"

// Makes `run` the run of `opened`, or a free run when there is none: a job's run is named in its
// record, and checks the job's files again once it holds their bytes.
void setRunJob(RunContext &run, const OpenedJob *opened);
