#pragma once

#include "varnelctl/ExitStatus.h"

#include <QCommandLineParser>
#include <QStringList>

#include <optional>

// One command's parser: the options every command shares (--json, --quiet, and for the device
// commands --image and --load) and the command's own.
class CommandLine {
public:
    CommandLine(const QString &command, const QString &description, bool deviceCommand);

    // Help is printed (status 0) or a usage error told (status 2); nothing when the command runs.
    std::optional<ExitStatus> parse(const QStringList &arguments);
    // The command's positional arguments, its name left out.
    QStringList positional() const;
    // Tells a usage error on standard error and gives status 2.
    ExitStatus usageError(const QString &text) const;

    const QString &name() const { return command_; }
    bool json() const { return parser.isSet(QStringLiteral("json")); }
    bool quiet() const { return parser.isSet(QStringLiteral("quiet")); }
    QString image() const { return deviceCommand_ ? parser.value(QStringLiteral("image")) : QString(); }
    bool loadImage() const { return deviceCommand_ && parser.isSet(QStringLiteral("load")); }

    QCommandLineParser parser;

private:
    QString command_;
    int words_ = 1; // "nand erase" takes two
    bool deviceCommand_;
};

// The command of an argument list: its first words that are no option or option value.
QStringList commandWords(const QStringList &arguments);
// The text of varnelctl --help.
QString overviewHelp();
