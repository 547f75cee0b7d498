#pragma once

#include <QString>

// The main window's caption: the program's name, and a plain word when the box is played by the
// simulator, so nobody takes its chips for programmed ones.
inline QString mainCaption(const QString &name, bool simulated)
{
    return simulated ? name + QStringLiteral(" — simulated box") : name;
}
