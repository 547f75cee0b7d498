#pragma once

#include "catalogue/DeviceCatalogue.h"
#include "shell/BoxIdentification.h"
#include "varnelctl/CommandLine.h"
#include "varnelctl/CommandResult.h"
#include "varnelctl/CommandSession.h"

#include <QJsonObject>

// The box's device number, name and firmware version as the result shows them.
QJsonObject boxJson(const BoxIdentity &box, const DeviceCatalogue &catalogue);
QString boxLine(const BoxIdentity &box, const DeviceCatalogue &catalogue);

// A result that ended as `status`, with what the session's prompter showed.
CommandResult endedAs(const CommandSession &session, const CommandLine &line, ExitStatus status);
