#pragma once

#include <QString>

// The folder this library was loaded from, where the runnable folder keeps quellink-sim.json.
QString libraryFolder();
