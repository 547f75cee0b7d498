#pragma once

#include <QString>

// The main window's two status lines: 1006 (first) and 1007 (second).
class StatusLines {
public:
    virtual ~StatusLines() = default;
    virtual void setFirstLine(const QString &text) = 0;
    virtual void setSecondLine(const QString &text) = 0;
};
