#pragma once

#include <QString>

// The one ordering of version texts, a total order. Versions are compared part by part (parts
// are separated by "."), a missing part counting as "0". A part is compared run by run, a run
// being a longest stretch of digits or of other characters: two digit runs as numbers (leading
// zeros ignored, any length), two text runs as text by character code, a digit run before a
// text run, and a part that has run out before one that goes on (1.9 < 1.9b < 1.10).
// Negative, zero or positive like strcmp.
int compareVersions(const QString &a, const QString &b);
