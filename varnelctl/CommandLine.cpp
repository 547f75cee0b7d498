/*
 * Parses one varnelctl command's arguments with QCommandLineParser. The constructor registers the
 * shared options, depending on whether the command uses a box and whether it is a device command.
 * parse then handles help and the --load rule, and the accessors read the parser afterwards.
 * commandWords works on the raw argument list to find the command name, and the two text functions
 * give the overall help and version.
 */
#include "varnelctl/CommandLine.h"

#include "platform/ProductVersion.h"
#include "session/BoxChoice.h"

#include <cstdio>

namespace {
// Options whose value may follow as the next argument.
const QStringList kValueOptions = {QStringLiteral("--image"),  QStringLiteral("--erase"), QStringLiteral("--address"),
                                   QStringLiteral("--length"), QStringLiteral("-o"),      QStringLiteral("--output"),
                                   QStringLiteral("--box"),    QStringLiteral("--name")};
// The first words of the commands of two words ("nand info", "job create").
const QStringList kCommandGroups = {QStringLiteral("nand"), QStringLiteral("job"), QStringLiteral("records")};
} // namespace

// words_ counts the command's words by its spaces: "nand erase" gives 2, so positional() drops
// both.
CommandLine::CommandLine(const QString &command, const QString &description, bool deviceCommand, bool usesBox)
    : command_(command), words_(int(command.count(QLatin1Char(' '))) + 1), deviceCommand_(deviceCommand),
      usesBox_(usesBox)
{
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    parser.addOption({QStringLiteral("json"), QStringLiteral("The result as one JSON object on standard output.")});
    parser.addOption({QStringLiteral("quiet"), QStringLiteral("No progress on standard error.")});
    // Without usesBox, --box is not registered, so passing it makes parse fail as an unknown
    // option.
    if (usesBox)
        parser.addOption({QStringLiteral("box"),
                          QStringLiteral("The box with this serial, when several are connected (else $%1).")
                              .arg(QLatin1String(kBoxVariable)),
                          QStringLiteral("SERIAL")});
    if (deviceCommand) {
        parser.addOption({QStringLiteral("image"),
                          QStringLiteral("First check that the box runs this image's device and version."),
                          QStringLiteral("IMAGE")});
        parser.addOption({QStringLiteral("load"), QStringLiteral("Load the --image into the box when it differs.")});
    }
}

std::optional<ExitStatus> CommandLine::parse(const QStringList &arguments)
{
    // The raw list is checked before parsing so that a parse failure can still be reported as
    // JSON; only the exact spelling "--json" counts here.
    json_ = arguments.contains(QStringLiteral("--json"));
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        // The generic "[options]" in the help gains the command's name. With --json the help goes
        // to standard error, leaving standard output to the JSON object.
        std::fputs(
            qPrintable(parser.helpText().replace(QStringLiteral("[options]"), command_ + QStringLiteral(" [options]"))),
            json_ ? stderr : stdout);
        return ExitStatus::Good;
    }
    // image() is also empty for a non-device command, but loadImage() is then false, so this
    // refuses only --load given without --image.
    if (loadImage() && image().isEmpty())
        return usageError(QStringLiteral("--load needs --image IMAGE."));
    return std::nullopt;
}

// The parser's positional list still holds the command words: "nand erase 3 7" yields ["3", "7"].
QStringList CommandLine::positional() const
{
    return parser.positionalArguments().mid(words_);
}

QString CommandLine::box() const
{
    // For a command without --box, the environment variable still answers.
    if (usesBox_ && parser.isSet(QStringLiteral("box")))
        return parser.value(QStringLiteral("box"));
    return qEnvironmentVariable(kBoxVariable);
}

ExitStatus CommandLine::usageError(const QString &text) const
{
    // error_ is mutable so that this const method can record the text the result's "error"
    // reports.
    error_ = text;
    std::fprintf(stderr, "varnelctl %s: %s\nTry 'varnelctl %s --help'.\n", qPrintable(command_), qPrintable(text),
                 qPrintable(command_));
    return ExitStatus::Usage;
}

// Index 1 skips the program name. A value option also skips the argument after it, and any other
// dash argument, "--box=A1" included, is skipped alone. Reading stops after two words, or after a
// first word that is not a group. ["varnelctl", "--box", "A1", "nand", "info", "x"] gives ["nand",
// "info"], and ["varnelctl", "list", "x"] gives ["list"].
QStringList commandWords(const QStringList &arguments)
{
    QStringList words;
    for (qsizetype i = 1; i < arguments.size() && words.size() < 2; ++i) {
        const QString &argument = arguments[i];
        if (kValueOptions.contains(argument)) {
            ++i;
            continue;
        }
        if (argument.startsWith(QLatin1Char('-')))
            continue;
        words << argument;
        // A group word lets the next non-option word be taken as the second word, whatever it is;
        // a lone "nand" gives just ["nand"].
        if (!kCommandGroups.contains(words.first()))
            break;
    }
    return words;
}

QString versionLine()
{
    return QStringLiteral("varnelctl ") + productVersionText();
}

QString overviewHelp()
{
    return QStringLiteral(
        "Usage: varnelctl COMMAND [options] [arguments]\n"
        "The programmer box from the command line, with the driver library, log and device catalogue of\n"
        "the Varnel beside it.\n"
        "\n"
        "Commands:\n"
        "  list                              the boxes the driver library reaches, with their serials\n"
        "  identify                          the box's serial, device number, name and firmware version\n"
        "  load IMAGE [--force]              load a device firmware image into the box\n"
        "  program [--erase sectors|all | --no-erase] [--blank-check] [--no-verify] [--checksum] FILE[@SECTOR]...\n"
        "                                    erase the files' sectors, program and verify (unless told otherwise)\n"
        "  verify FILE[@SECTOR]...           verify the chips against the files\n"
        "  blank-check                       check that every chip's flash is blank\n"
        "  erase-all                         erase every chip's flash\n"
        "  read-master --address A --length N -o FILE\n"
        "                                    read the MASTER chip into a file\n"
        "  job create -o JOB --image IMAGE [--name NAME] [--box SERIAL] [--force] [program's options] "
        "FILE[@SECTOR]...\n"
        "                                    write a job file freezing the image, files and steps with their SHA-256\n"
        "  run JOB [--load]                  check the job's files, then the box's image (--load: load it), then\n"
        "                                    run the job's steps\n"
        "  nand info | bad-blocks | erase FIRST LAST | erase-all | download FILE@BLOCK... |\n"
        "       read BLOCK COUNT -o FILE     NAND flash on the target board\n"
        "  records sync                      ship every run record kept here that the line database lacks\n"
        "\n"
        "Options of every command:\n"
        "  --json           the result as one JSON object on standard output, whatever the outcome\n"
        "  --quiet          no progress on standard error\n"
        "  --box SERIAL     (all but list, job create and records sync) the box to work when several are connected;\n"
        "                   else $VARNEL_BOX\n"
        "  --image IMAGE    (device commands) check first that the box runs IMAGE's device and version\n"
        "  --load           with --image: load IMAGE into the box when it differs\n"
        "  -h, --help       this help; 'varnelctl COMMAND --help' describes a command\n"
        "  --version        varnelctl's version\n"
        "\n"
        "Exit status: 0 every socket in use is good; 1 a socket failed; 2 usage or bad input (also:\n"
        "several boxes and none chosen); 3 the box can't be reached or the link failed (records sync:\n"
        "the line database can't be reached or refused); 4 the box runs another device or version;\n"
        "5 another program is using the box, try again later; 6 the run ended well, but standard\n"
        "output or error couldn't be written (a closed pipe, a full disk);\n"
        "130 interrupted (SIGINT, SIGTERM).\n");
}
