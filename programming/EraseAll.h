#pragma once

#include "CurrentDevice.h"
#include "RunContext.h"

// Erases every sector of every socket's internal flash and always ends through endRun. The
// caller has entered the operation gate and cleared CheckProgram, so the run is not counted.
void eraseAllWorker(RunContext &run, const CurrentDevice &device);
