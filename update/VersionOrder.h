#pragma once

#include <QString>

// The one ordering of version texts: dotted parts compared left to right, numerically when both
// parts are digits (1.9 < 1.10), as text otherwise; a missing part counts as "0".
// Negative, zero or positive like strcmp.
int compareVersions(const QString &a, const QString &b);
