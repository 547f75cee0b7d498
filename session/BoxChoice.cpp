/*
 * Turns the user's request and the driver's box list into a BoxChoice, and turns a choice that
 * can't go on into the English text the user reads. An absent list means the driver can't name its
 * boxes, so a serial can't be checked against it.
 */
#include "session/BoxChoice.h"

#include <algorithm>

BoxChoice chooseBox(const std::optional<QList<BoxPort>> &boxes, const QString &asked)
{
    // With no list, an empty request still counts as chosen with an empty serial, which leaves the
    // opening to the driver, while any named serial is refused.
    if (!boxes)
        return {asked.isEmpty() ? BoxChoice::Kind::Chosen : BoxChoice::Kind::CantChoose, asked, {}};
    if (!asked.isEmpty()) {
        const bool known =
            std::any_of(boxes->cbegin(), boxes->cend(), [&](const BoxPort &box) { return box.serial == asked; });
        return {known ? BoxChoice::Kind::Chosen : BoxChoice::Kind::NotFound, asked, *boxes};
    }
    // Nothing was asked for and there are several boxes, so no serial is picked: for example, two
    // boxes give NeedsChoice with both as the choices.
    if (boxes->size() > 1)
        return {BoxChoice::Kind::NeedsChoice, {}, *boxes};
    // No box at all opens as the driver's own choice, and fails as an unplugged box does.
    return {BoxChoice::Kind::Chosen, boxes->isEmpty() ? QString() : boxes->first().serial, *boxes};
}

QString boxListText(const QList<BoxPort> &boxes)
{
    QStringList texts;
    for (const BoxPort &box : boxes)
        texts << (box.location.isEmpty() ? box.serial : QStringLiteral("%1 (%2)").arg(box.serial, box.location));
    return texts.join(QStringLiteral(", "));
}

QString BoxChoice::refusal() const
{
    switch (kind) {
    case Kind::Chosen: break;
    case Kind::NeedsChoice:
        return QStringLiteral("Several boxes are connected; choose one with --box SERIAL or %1: %2.")
            .arg(QLatin1String(kBoxVariable), boxListText(boxes));
    case Kind::NotFound:
        return boxes.isEmpty() ? QStringLiteral("No box with the serial %1 is connected; no box is.").arg(serial)
                               : QStringLiteral("No box with the serial %1 is connected; connected: %2.")
                                     .arg(serial, boxListText(boxes));
    case Kind::CantChoose:
        return QStringLiteral("The driver library can't tell its boxes apart, so the box %1 can't be chosen.")
            .arg(serial);
    }
    return {};
}
