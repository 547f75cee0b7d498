#pragma once

#include "varnelctl/ExitStatus.h"

#include <QCommandLineParser>
#include <QStringList>

#include <optional>

// One command's parser: the options every command shares (--json, --quiet, --box for the commands
// that use the box, and for the device commands --image and --load) and the command's own.
class CommandLine {
public:
    CommandLine(const QString &command, const QString &description, bool deviceCommand, bool usesBox = true);

    // Help is printed (status 0) or a usage error told (status 2); nothing when the command runs.
    std::optional<ExitStatus> parse(const QStringList &arguments);
    // The command's positional arguments, its name left out.
    QStringList positional() const;
    // Tells a usage error on standard error and gives status 2; the result's "error" names it.
    ExitStatus usageError(const QString &text) const;
    const QString &error() const { return error_; }

    const QString &name() const { return command_; }
    // Asked for even when the arguments didn't parse, so that a usage error is JSON too.
    bool json() const { return json_ || parser.isSet(QStringLiteral("json")); }
    // The box asked for: --box, else $VARNEL_BOX; empty when none.
    QString box() const;
    bool quiet() const { return parser.isSet(QStringLiteral("quiet")); }
    QString image() const { return deviceCommand_ ? parser.value(QStringLiteral("image")) : QString(); }
    bool loadImage() const { return deviceCommand_ && parser.isSet(QStringLiteral("load")); }

    QCommandLineParser parser;

private:
    QString command_;
    int words_ = 1; // "nand erase" takes two
    bool deviceCommand_;
    bool usesBox_;
    bool json_ = false;
    mutable QString error_;
};

// The command of an argument list: its first words that are no option or option value.
QStringList commandWords(const QStringList &arguments);
// The text of varnelctl --help.
QString overviewHelp();
// "varnelctl <version>"
QString versionLine();
