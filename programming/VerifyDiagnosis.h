#pragma once

#include "programming/RunContext.h"
#include "records/RunRecord.h"

#include <QByteArray>
#include <QString>

#include <optional>

class ChipCommands;

// A chunk's flash addresses as the socket lines and the log show them: "0003F~0007C".
QString chunkText(const RunRecord::Range &range);

// What reading a failed chunk back showed: nothing (`read` null), the file's bytes, or the first
// byte unlike them.
struct ReadBackFinding {
    RunRecord::ReadBack readBack = RunRecord::ReadBack::NotRead;
    std::optional<RunRecord::Difference> difference;
};
ReadBackFinding compareReadBack(const VerifyMiss &miss, const QByteArray *read);
// The operator's account of it, naming the socket.
QString readBackText(int socket, const VerifyMiss &miss, const ReadBackFinding &finding);

// After the run's ending exchanges: reads the MASTER's failed chunk back through Read Data and
// tells the log, the operator and the record what it holds.
void diagnoseMasterVerify(RunContext &run, ChipCommands &chip);
