/*
 * Builds a varnelctl session that shares Varnel's data folder, records and log, and that reacts to
 * termination signals. start goes in order: bind the driver, choose the box, take the box lock,
 * open the log, load the catalogue. It returns a status when one of the first three steps stops
 * the command; a failed log or catalogue is only told. Work runs on a worker thread while the
 * calling thread runs an event loop until the work queues a quit. A signal requests a stop of the
 * shared token and closes the driver.
 */
#include "varnelctl/CommandSession.h"

#include "platform/InstallForm.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <cstring>
#include <thread>

namespace {
// Varnel's data folder follows its organisation and application names. varnelctl takes them only
// to find that folder and keeps its own name, which the box lock shows to other programs.
QString varnelDataFolder(const QString &varnelProgramPath)
{
    // Varnel's: the runs of both programs are kept in one records folder.
    const QString organisation = QCoreApplication::organizationName();
    // The names are saved and restored, so only this folder lookup sees Varnel's names.
    const QString application = QCoreApplication::applicationName();
    QCoreApplication::setOrganizationName(QString::fromLatin1(SettingsStore::kOrganization));
    QCoreApplication::setApplicationName(ProgramPaths::fromProgramPath(varnelProgramPath).baseName);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QCoreApplication::setOrganizationName(organisation);
    QCoreApplication::setApplicationName(application);
    return folder;
}

// Varnel's file carries the platform's suffix, as varnelctl's does.
QString varnelFile(const ProgramPaths &paths)
{
    // "varnelctl.exe" gives "Varnel.exe"; a program without a suffix gives "Varnel".
    const QString suffix = QFileInfo(paths.programPath).suffix();
    return QDir(paths.programFolder)
        .filePath(suffix.isEmpty() ? QStringLiteral("Varnel") : QStringLiteral("Varnel.") + suffix);
}

// The name Varnel's settings go by: they say where the records go beyond this PC.
QString varnelName(const ProgramPaths &paths)
{
    return ProgramPaths::fromProgramPath(varnelFile(paths)).baseName;
}
} // namespace

CommandSession::CommandSession(const QString &programPath, QString driverOverride, ProgressPrinter::Style progress)
    : CommandSession(ProgramPaths::fromProgramPath(programPath), std::move(driverOverride), progress)
{
}

CommandSession::CommandSession(ProgramPaths paths, QString driverOverride, ProgressPrinter::Style progress)
    : CommandSession(paths, varnelDataFolder(varnelFile(paths)), std::move(driverOverride), progress)
{
}

CommandSession::CommandSession(ProgramPaths paths, const QString &varnelData, QString driverOverride,
                               ProgressPrinter::Style progress)
    : Session(paths.baseName, RecordBook::folderIn(varnelData), varnelName(paths)), paths(std::move(paths)),
      progress(progress), driverOverride_(std::move(driverOverride))
{
    // Beside varnelctl, or beside Varnel's records when it is installed for all users.
    this->paths.logPath = logPathOf(this->paths, varnelData);
    // Shipping problems go to standard error, one line each, with CRLF turned into LF.
    tellShippingProblems([](QString text) {
        std::fprintf(stderr, "varnelctl: %s\n",
                     qUtf8Printable(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))));
    });
    // The driver is closed as well as the stop requested, which also reaches work that doesn't
    // check the token.
    QObject::connect(&signals_, &TerminationSignals::received, [this](int signal) {
        signal_ = signal;
        interrupted_ = true;
        stop_.request_stop();
        driver.close();
    });
}

QString CommandSession::varnelProgramPath() const
{
    return varnelFile(paths);
}

bool CommandSession::bindDriver()
{
    if (driver.bind(paths.programFolder, driverOverride_))
        return true;
    prompter.message(driver.lookedFor() + QStringLiteral(" 파일 로딩 실패!"), QStringLiteral("Error"));
    return false;
}

std::optional<ExitStatus> CommandSession::start(const CommandLine &line, const QString &box)
{
    if (!bindDriver())
        return ExitStatus::Unreachable;
    // Several boxes with none chosen, or a choice that can't be made, is a usage error (status 2).
    // No matching box is Unreachable.
    const BoxChoice choice = chooseBox(driver.listBoxes(), box);
    switch (choice.kind) {
    case BoxChoice::Kind::Chosen: break;
    case BoxChoice::Kind::NeedsChoice:
    case BoxChoice::Kind::CantChoose: return line.usageError(choice.refusal());
    case BoxChoice::Kind::NotFound: prompter.message(choice.refusal(), caption); return ExitStatus::Unreachable;
    }
    useBox(choice.serial);
    if (!boxLock.tryAcquire()) {
        prompter.message(boxLock.refusal(), caption);
        // A lock held by another program gives InUse (status 5); any other lock failure gives
        // Unreachable.
        return boxLock.refusedAsInUse() ? ExitStatus::InUse : ExitStatus::Unreachable;
    }
    if (!log.open(paths.logPath))
        prompter.message(
            QStringLiteral("The log file can't be created:\n%1\nvarnelctl runs on without a log.").arg(paths.logPath),
            caption);
    loadCatalogue();
    return std::nullopt;
}

void CommandSession::loadCatalogue()
{
    if (!catalogue.load(varnelProgramPath(), prompter))
        prompter.message(QStringLiteral("Load Device List Fail!"), caption);
}

std::optional<ExitStatus> CommandSession::identify(BoxIdentity &box)
{
    bool reached = false;
    // A signal makes the result Interrupted even when the box answered. reported is set only when
    // the box answered, and endedAs later shows it.
    if (!runWorker([&](std::stop_token) { reached = queryBoxIdentity(exchange, prompter, caption, box); }))
        return ExitStatus::Interrupted;
    if (reached)
        reported = box;
    return reached ? std::nullopt : std::optional(ExitStatus::Unreachable);
}

QString CommandSession::stopCause() const
{
    // sigabbrev_np gives the name without "SIG", such as "INT" for SIGINT, so the text reads
    // "SIGINT".
    return QStringLiteral("varnelctl received SIG%1").arg(QString::fromLatin1(sigabbrev_np(signal_)));
}

bool CommandSession::runWorker(const std::function<void(std::stop_token)> &work)
{
    QEventLoop loop;
    // The quit is queued to the loop, so it takes effect even when the work ends before exec
    // starts. The join follows the loop, and the return value comes from interrupted_, not from
    // the work.
    std::thread worker([&, stop = stop_.get_token()] {
        work(stop);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    progress.finish();
    return !interrupted_;
}
