#pragma once

#include "platform/Prompter.h"

// Asked before a window's close box stops the operation that window runs; Yes stops it.
inline bool confirmStopAndClose(Prompter &prompter, const QString &caption)
{
    return prompter.askYes(QStringLiteral("A run is in progress. Stop it and close?"), caption);
}
