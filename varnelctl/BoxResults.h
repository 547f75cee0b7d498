#pragma once

#include "shell/BoxIdentification.h"
#include "varnelctl/CommandLine.h"
#include "varnelctl/CommandResult.h"
#include "varnelctl/CommandSession.h"

#include <QJsonObject>

// The box as every result shows it, in the records' shape: the serial chosen and the device number,
// name and firmware version it reported.
QJsonObject boxJson(const CommandSession &session, const BoxIdentity &box);
QString boxLine(const CommandSession &session, const BoxIdentity &box);

// A result that ended as `status`, with what the session's prompter showed and, once the box
// reported, the box.
CommandResult endedAs(const CommandSession &session, const CommandLine &line, ExitStatus status);
