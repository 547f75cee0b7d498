#pragma once

#include <QString>

// Where this user's programs meet: the runtime folder, or the temporary one where there is none.
// It exists once this returns.
QString runtimeFolder();
