#pragma once

#include <QString>

// The program's version as its about box shows it.
inline constexpr char kProductVersion[] = "1,18,2187,66";

// The version as records and varnelctl --version give it: "1.18.2187.66".
inline QString productVersionText()
{
    return QString::fromLatin1(kProductVersion).replace(QLatin1Char(','), QLatin1Char('.'));
}
