#pragma once

#include "records/RunRecord.h"

#include <QString>

// The production job a run carried out, as its record names it. Two job files may share a name
// and differ (an engineer edited the job): the hash tells them apart.
using HistoryJob = RunRecord::Job;

// How the operator tells jobs apart: the name and the hash's first 8 hex digits,
// "Controller rev C (9f86d081)".
QString jobLabel(const HistoryJob &job);
