/*
 * Implements "job create" and "run". Create checks its options and files, builds a Job through
 * makeJob, and checks the layout against the geometry of the image's device. It then writes the
 * job and reports the written file's SHA-256. Run opens the job, checks its box serial against
 * --box, and turns its files into targets. It then starts the session, checks the layout, prepares
 * the target device and re-checks the files before running. Each check comes before the step that
 * would reach the box.
 */
#include "varnelctl/BoxResults.h"
#include "varnelctl/Commands.h"
#include "varnelctl/DeviceImageFile.h"
#include "varnelctl/TargetRun.h"

#include "jobs/JobFile.h"
#include "jobs/JobHashes.h"
#include "jobs/JobLayout.h"
#include "jobs/JobMaking.h"
#include "jobs/OpenedJob.h"

#include "programming/DownloadEngine.h"
#include "programming/FlashGeometry.h"

#include <QDir>
#include <QFileInfo>

namespace {
// The job's name and where its file is, in the result.
void addJobResult(CommandResult &result, const QString &path, const QString &name, const QString &sha256)
{
    // The path uses native separators; sha256 is empty text when the written file could not be
    // hashed.
    result.fields.insert(QStringLiteral("job"), QJsonObject{{QStringLiteral("path"), QDir::toNativeSeparators(path)},
                                                            {QStringLiteral("name"), name},
                                                            {QStringLiteral("sha256"), sha256}});
}

// The job's files as the command line would name them, each in the job's folder.
std::optional<QString> targetsOf(const OpenedJob &opened, std::vector<FileTarget> &targets)
{
    // A file with a sector becomes "path@sector" and one without becomes the bare path, so
    // readFileTargets with Optional places HEX files by address. For example, sector 4 gives
    // ".../app.bin@4".
    QStringList arguments;
    for (const JobFile &file : opened.job.files)
        arguments << (file.sector ? QStringLiteral("%1@%2").arg(opened.pathOf(file)).arg(*file.sector)
                                  : opened.pathOf(file));
    return readFileTargets(arguments, FileStart::Optional, targets);
}
} // namespace

void addJobCreateOptions(QCommandLineParser &parser)
{
    parser.addOption({{QStringLiteral("o"), QStringLiteral("output")},
                      QStringLiteral("The job file to write; the job's files must lie in its folder."),
                      QStringLiteral("JOB")});
    parser.addOption({QStringLiteral("image"), QStringLiteral("The device firmware image the job runs with."),
                      QStringLiteral("IMAGE")});
    parser.addOption(
        {QStringLiteral("name"), QStringLiteral("The job's name (else the job file's name)."), QStringLiteral("NAME")});
    parser.addOption({QStringLiteral("box"), QStringLiteral("The serial of the only box the job may run on."),
                      QStringLiteral("SERIAL")});
    parser.addOption({QStringLiteral("force"), QStringLiteral("Replace the job file if there is one.")});
    // These options come back through programOptions in jobCreateCommand and become the job's
    // steps.
    addProgramOptions(parser);
}

CommandResult jobCreateCommand(CommandSession &session, const CommandLine &line)
{
    // -o is the only source of the job path; nothing defaults it.
    const QString path = line.parser.value(QStringLiteral("output"));
    if (path.isEmpty())
        return endedAs(session, line, line.usageError(QStringLiteral("job create needs -o JOB.")));
    if (line.parser.value(QStringLiteral("image")).isEmpty())
        return endedAs(session, line, line.usageError(QStringLiteral("job create needs --image IMAGE.")));
    // An approved job is replaced only when asked to: its records name it by its hash.
    if (QFileInfo::exists(path) && !line.parser.isSet(QStringLiteral("force")))
        return endedAs(session, line, line.usageError(QStringLiteral("'%1' exists; --force replaces it.").arg(path)));
    // programOptions yields either a refusal text or RunOptions; std::get below relies on this
    // check.
    const auto options = programOptions(line);
    if (const auto *refusal = std::get_if<QString>(&options))
        return endedAs(session, line, line.usageError(*refusal));
    std::vector<FileTarget> targets;
    // Checked here so the refusal names the job, rather than using readFileTargets' generic "no
    // FILE given.".
    if (line.positional().isEmpty())
        return endedAs(session, line, line.usageError(QStringLiteral("job create needs the job's FILEs.")));
    if (const auto refusal = readFileTargets(line.positional(), FileStart::Optional, targets))
        return endedAs(session, line, line.usageError(*refusal));

    JobRequest request;
    request.jobPath = path;
    request.name = line.parser.value(QStringLiteral("name"));
    request.image = line.parser.value(QStringLiteral("image"));
    for (const FileTarget &target : targets)
        request.files.push_back({target.path, target.address ? std::nullopt : std::optional(target.start)});
    request.steps = std::get<RunOptions>(options);
    request.checkSum = line.parser.isSet(QStringLiteral("checksum"));
    if (line.parser.isSet(QStringLiteral("box")))
        request.boxSerial = line.parser.value(QStringLiteral("box"));
    // makeJob returns either a Job or a refusal; any refusal ends as a usage error.
    auto made = makeJob(request);
    if (const auto *refusal = std::get_if<QString>(&made))
        return endedAs(session, line, line.usageError(*refusal));
    const Job &job = std::get<Job>(made);

    // The files must fit the image's device, as every run of the job will check.
    session.loadCatalogue();
    SelectionState selection;
    // A failed readImage ends as Usage, with no refusal text added here.
    if (!readImage(session, request.image, selection))
        return endedAs(session, line, ExitStatus::Usage);
    // The layout is checked against files resolved from the job file's absolute folder, the same
    // folder that a run uses.
    const QString folder = QFileInfo(path).absolutePath();
    if (const auto refusal = checkJobLayout(job, folder, FlashGeometry::of(selection.device)))
        return endedAs(session, line, line.usageError(*refusal));

    // A write failure is shown through the prompter and ends as OutputFailed, because all the
    // input was accepted.
    if (const auto failed = writeJob(path, job)) {
        session.prompter.message(*failed, session.caption);
        return endedAs(session, line, ExitStatus::OutputFailed);
    }
    CommandResult result = endedAs(session, line, ExitStatus::Good);
    // The file is hashed after it is written, so the reported SHA-256 is that of the bytes on
    // disk.
    const QString sha256 = fileSha256(path).value_or(QString());
    addJobResult(result, path, job.name, sha256);
    result.summary << QStringLiteral("Job '%1' written to %2").arg(job.name, QDir::toNativeSeparators(path))
                   << QStringLiteral("SHA-256 %1").arg(sha256);
    return result;
}

void addRunOptions(QCommandLineParser &parser)
{
    parser.addOption({QStringLiteral("load"), QStringLiteral("Load the job's image into the box when it differs.")});
    parser.addPositionalArgument(QStringLiteral("JOB"), QStringLiteral("The job file."));
}

CommandResult runCommand(CommandSession &session, const CommandLine &line)
{
    // Exactly one positional argument is accepted; zero or two are usage errors.
    if (line.positional().size() != 1)
        return endedAs(session, line, line.usageError(QStringLiteral("run takes one JOB.")));
    // Every file is checked before the box is asked anything: a changed one never reaches it.
    const auto read = openJob(line.positional().first());
    if (const auto *refusal = std::get_if<QString>(&read))
        return endedAs(session, line, line.usageError(*refusal));
    const OpenedJob &opened = std::get<OpenedJob>(read);
    const Job &job = opened.job;
    // A mismatch is refused only when both the job and the command line name a box. Without --box,
    // the job's serial is used below.
    if (job.boxSerial && !line.box().isEmpty() && line.box() != *job.boxSerial)
        return endedAs(session, line,
                       line.usageError(QStringLiteral("Job '%1' runs only on box %2, not on box %3.")
                                           .arg(job.name, *job.boxSerial, line.box())));
    std::vector<FileTarget> targets;
    if (const auto refusal = targetsOf(opened, targets))
        return endedAs(session, line, line.usageError(*refusal));

    // The box is the job's serial when it has one, else --box. The image is resolved in the job's
    // folder, and --load asks for the image to be loaded when it differs.
    const BoxRequest request{job.boxSerial.value_or(line.box()), opened.pathOf(job.image),
                             line.parser.isSet(QStringLiteral("load"))};
    // From here on the box is started, so later refusals must also end the session.
    if (const auto ended = session.start(line, request.box))
        return endedAs(session, line, *ended);
    // The layout is the image's device's: checked before the box is loaded or run.
    SelectionState selection;
    if (!readImage(session, request.image, selection))
        return endedAs(session, line, ExitStatus::Usage);
    if (const auto refusal = checkJobLayout(job, opened.folder, FlashGeometry::of(selection.device)))
        return endedAs(session, line, line.usageError(*refusal));
    PreparedBox prepared;
    // Preparation as a Target device may load the job's image when --load is set.
    if (const auto ended = prepareStartedDevice(session, request, DeviceFamily::Target, prepared))
        return endedAs(session, line, *ended);
    // Loading can take a while: the files are checked again just before they go out.
    if (const auto refusal = jobChangedRefusal(opened)) {
        // The exchange is closed because the box was already opened by start and prepare.
        session.exchange.close();
        return endedAs(session, line, line.usageError(*refusal));
    }
    CommandResult result = runOnDevice(
        session, line, prepared, {QStringLiteral("Auto"), job.steps, job.checkSum, targets, &opened, downloadWorker});
    // The job line is put first, ahead of the run's own summary lines.
    result.summary.prepend(QStringLiteral("Job '%1' (SHA-256 %2)").arg(job.name, opened.sha256));
    return result;
}
