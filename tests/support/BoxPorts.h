#pragma once

#include "link/LinkDriver.h"

#include <QStringList>

#include <optional>

// The boxes a driver listed as "<serial> at <location>", or "none" when it names none.
inline QStringList boxPortTexts(const std::optional<QList<BoxPort>> &boxes)
{
    if (!boxes)
        return {"none"};
    QStringList out;
    for (const BoxPort &box : *boxes)
        out << box.serial + " at " + box.location;
    return out;
}
