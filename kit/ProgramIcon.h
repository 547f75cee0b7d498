#pragma once

#include <QIcon>

// The programs' window icon (a socketed chip), drawn rather than shipped as an image file.
QIcon programIcon();
