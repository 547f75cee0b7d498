#pragma once

#include "link/QuellinkApi.h"

#include <QString>

#include <vector>

// A box as a driver library names it to the program.
struct ListedBox {
    QString serial;
    QString location;
};

// ListBoxes' answer: fills at most `capacity` entries of `out`, each text cut to what its field
// holds, and gives how many boxes there are.
int fillBoxList(const std::vector<ListedBox> &boxes, QuellinkBox *out, int capacity);

// The serial OpenBox was given, read no further than a serial can reach: a longer text names no
// box. Empty for none.
QString serialAsked(const char *serial);
