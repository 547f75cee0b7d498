#pragma once

// The program's version as its about box shows it.
inline constexpr char kProductVersion[] = "1,18,2187,66";
