/*
 * Formats a socket's yield as a one-line summary and as a fuller tooltip from its good and failed
 * counts, adding a warning whenever needsCheck reports the socket suspect.
 */
#include "programming/SocketYieldText.h"

#include <bit>

QString socketYieldText(const SocketYield &yield)
{
    const QString counts = QStringLiteral("%1 good, %2 failed").arg(yield.good).arg(yield.failed);
    return yield.needsCheck() ? QStringLiteral("⚠ check socket: ") + counts : counts;
}

QString socketYieldToolTip(int socket, const SocketYield &yield)
{
    QString text =
        QStringLiteral("%1: %2 good, %3 failed since Reset").arg(socketName(socket)).arg(yield.good).arg(yield.failed);
    if (yield.needsCheck())
        text += QStringLiteral("\n%1 of its last %2 chips failed: check the socket, not the chips.")
                    .arg(std::popcount(unsigned(yield.recentFailures & SocketYield::kRecentMask)))
                    .arg(std::popcount(unsigned(SocketYield::kRecentMask)));
    return text;
}
