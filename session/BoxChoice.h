#pragma once

#include "link/LinkDriver.h"

#include <QList>
#include <QString>

#include <optional>

// Which of the driver's boxes a front end works with, from what the user asked for (a serial or
// nothing) and the boxes the driver names.
struct BoxChoice {
    enum class Kind {
        Chosen,      // `serial` is the box; empty for a driver of one box
        NeedsChoice, // several boxes and none asked for: `boxes` are the choices
        NotFound,    // the serial asked for is none of `boxes`
        CantChoose,  // a serial was asked for, but the driver can't name its boxes
    };
    Kind kind = Kind::Chosen;
    QString serial;
    QList<BoxPort> boxes;

    // What the user reads when the choice ends the work, in English; empty when a box is chosen.
    QString refusal() const;
};

// The variable that names the box, for varnelctl and Varnel alike.
inline constexpr const char *kBoxVariable = "VARNEL_BOX";

BoxChoice chooseBox(const std::optional<QList<BoxPort>> &boxes, const QString &asked);
// "SIM-A (simulated 1), SIM-B (simulated 2)"
QString boxListText(const QList<BoxPort> &boxes);
