/*
 * Runs a TargetWork on the prepared device and turns its outcome into a CommandResult. runOnDevice
 * first refuses other firmware and any file layout the flash geometry rejects. It then fills a
 * RunContext, orders the files into a DownloadJob by start sector, and calls work.work on a worker
 * thread. Afterwards it chooses an exit status and lists each socket's verdict and display text.
 * It adds tally counts when programs were checked and merges the run record's keys into the
 * fields.
 */
#include "varnelctl/TargetRun.h"

#include "varnelctl/BoxResults.h"
#include "varnelctl/ConsoleSocketDisplay.h"

#include "jobs/JobRun.h"
#include "programming/DownloadList.h"
#include "programming/FlashGeometry.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
// Indexed by socket number, with 0 as MASTER. The socket loop reads entries below run.socketCount,
// so that count must not exceed kSocketSlots.
const char *const kSocketNames[kSocketSlots] = {"MASTER", "PACK-1", "PACK-2", "PACK-3", "PACK-4", "PACK-5", "PACK-6"};

// NotRun and any value outside the switch read "not run"; "FAILED" is in capitals so it stands out
// in the summary.
QString verdictText(RunRecord::Result result)
{
    switch (result) {
    case RunRecord::Result::Good: return QStringLiteral("good");
    case RunRecord::Result::Failed: return QStringLiteral("FAILED");
    case RunRecord::Result::Unfinished: return QStringLiteral("unfinished");
    case RunRecord::Result::NotRun: break;
    }
    return QStringLiteral("not run");
}

// The files in run order (ascending start sector), as the download list hands them to the run.
DownloadJob jobOf(const std::vector<FileTarget> &targets, const std::vector<FilePlace> &places)
{
    // Targets and places are paired by index, so places must be at least as long as targets. Every
    // row is enabled, with its place's start sector.
    std::vector<DownloadEntry> rows;
    for (size_t i = 0; i < targets.size(); ++i)
        rows.push_back({true, int(places[i].start), QString(), QString(), targets[i].path});
    DownloadJob job;
    for (const DownloadEntry &row : downloadlist::reorder(rows))
        job.append(row.path, row.startSector);
    return job;
}

} // namespace

CommandResult runOnDevice(CommandSession &session, const CommandLine &line, const PreparedBox &prepared,
                          const TargetWork &work)
{
    const CurrentDevice &device = prepared.device;
    // A device the refusal check rejects ends the command as OtherFirmware, before any file is
    // checked.
    if (const auto refusal = deviceRefusal(device)) {
        session.exchange.close();
        session.prompter.message(*refusal, session.caption);
        return endedAs(session, line, ExitStatus::OtherFirmware);
    }
    const FlashGeometry geometry = FlashGeometry::of(device);
    const std::vector<FilePlace> places = placesOf(work.targets, FileStart::Optional, geometry.sectorBytes);
    // The refusal's index names the offending target, so the message quotes that file's path.
    if (const auto refused = FileLayout::of(geometry).check(places)) {
        session.exchange.close();
        return endedAs(
            session, line,
            line.usageError(refused->fault.lineText(work.targets[refused->index].path, QStringLiteral("sector"))));
    }

    ResultTally tally;
    ConsoleSocketDisplay display(session.progress, work.checkSum);
    RunContext run(session.driver, session.log, session.prompter, session.caption, display, tally, session.records);
    // Derived from the device name; it bounds the socket loop below and the good-socket check.
    run.socketCount = downloadlist::socketCountFor(device.name);
    run.options = work.options;
    run.operation = work.operation;
    setRunJob(run, work.job);
    run.box = session.box;
    run.stoppedBy = [&session] { return session.stopCause(); };
    DownloadJob job = jobOf(work.targets, places);
    const bool finished = session.runWorker([&](std::stop_token stop) {
        run.stop = stop;
        work.work(run, job, device);
    });

    // A run is good only if its closing check ran and every socket passed. For example, with 7
    // sockets and 6 good, the run Failed.
    const bool good = run.closingCheckDone && run.goodSockets() == run.socketCount;
    // The first matching cause wins: a stop, then other firmware, a refused run, a failed link,
    // and only then the sockets' outcome.
    CommandResult result = endedAs(session, line,
                                   !finished                       ? ExitStatus::Interrupted
                                   : run.otherFirmware             ? ExitStatus::OtherFirmware
                                   : run.refused                   ? ExitStatus::Usage
                                   : session.prompter.linkFailed() ? ExitStatus::Unreachable
                                   : good                          ? ExitStatus::Good
                                                                   : ExitStatus::Failed);
    addBoxResult(result, session, prepared);
    QJsonArray statuses;
    for (int i = 0; i < run.socketCount; ++i) {
        const RunRecord::Result verdict = run.record.sockets[i].result;
        // A stopped run's display stays as the stop found it: its last line may read OK.
        const QString text =
            verdict == RunRecord::Result::Unfinished ? run.step + QStringLiteral("  → stopped") : display.socketText(i);
        statuses.append(text);
        // Name and verdict are left-aligned in 7- and 10-character columns, so the display texts
        // line up.
        result.summary << QStringLiteral("%1 %2 %3")
                              .arg(QString::fromLatin1(kSocketNames[i]), -7)
                              .arg(verdictText(verdict), -10)
                              .arg(text);
    }
    result.fields.insert(QStringLiteral("statuses"), statuses);
    // This run's chips only: Varnel's counters belong to its download window.
    if (work.options.checkProgram) {
        const TallyCounts counts = tally.counts();
        result.fields.insert(QStringLiteral("counts"), QJsonObject{{QStringLiteral("total"), qint64(counts.total)},
                                                                   {QStringLiteral("success"), qint64(counts.success)},
                                                                   {QStringLiteral("fail"), qint64(counts.fail)}});
    }
    // The record's keys are inserted last, so any record key that shares a name replaces the
    // command's field.
    const QJsonObject record = QJsonDocument::fromJson(run.record.toLine()).object();
    for (auto it = record.begin(); it != record.end(); ++it)
        result.fields.insert(it.key(), it.value());
    return result;
}
