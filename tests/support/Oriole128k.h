#pragma once

#include "catalogue/CurrentDevice.h"

// The ORIOLE-128K as the catalogue describes it: the device the simulated box runs unless a
// scenario names another.
inline CurrentDevice oriole128k()
{
    return {0x0005, 0x0102, QStringLiteral("ORIOLE-128K"), 16, 128, 0x22, 0x1C, 0x6E};
}
