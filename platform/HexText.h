#pragma once

#include <QByteArrayView>
#include <QString>

// Copied bytes as the clipboard gets them from every hex view: two upper-case hex digits and a
// blank per byte, "4E 41 FF ".
QString hexCopyText(QByteArrayView bytes);
