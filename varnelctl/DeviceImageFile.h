#pragma once

#include "shell/BoxIdentification.h"
#include "shell/ImageSelection.h"
#include "varnelctl/ExitStatus.h"
#include "varnelctl/CommandSession.h"

#include <QJsonObject>

#include <optional>

// Reads the image file at `path` as the main window selects an image of its Device folder; the
// image's device is the catalogue's. False, told on standard error, when it can't be.
bool readImage(CommandSession &session, const QString &path, SelectionState &selection);

// Loads the selected image, read from `path`, into the box, which RUN left open running `before`, on a worker,
// and keeps the loading's record: the status it ends with when the loading fails or is stopped,
// nothing when the box runs the image now.
std::optional<ExitStatus> loadFirmware(CommandSession &session, const SelectionState &selection, const QString &path,
                                       const BoxIdentity &before);

// The image's device number, name and version as the result shows them.
QJsonObject imageJson(const SelectionState &selection);

// RUN's comparison of the box with the image, every question answered `answer`. Its outcome, and
// whether a question was asked (the box runs another device or version).
struct Comparison {
    RunOutcome outcome = RunOutcome::Stopped;
    bool differs = false;
    bool interrupted = false; // a signal came while the box was asked
};
Comparison compareWithImage(CommandSession &session, SelectionState &selection, BoxIdentity &box,
                            Prompter::Answer answer);
