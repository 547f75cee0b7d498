#include "ChipCommands.h"

bool ChipCommands::openLinkForRun()
{
    if (!run_.stopped() && run_.exchange.open())
        return true;
    run_.message(QStringLiteral("Morwell USB Driver can't be Open!"));
    run_.log.print("Morwell USB Driver can't be Open!\r\n");
    run_.socketGood.fill(false);
    return false;
}

void ChipCommands::reportFailure(ExchangeResult code)
{
    switch (code) {
    case ExchangeResult::WriteFailed:
        run_.message(QStringLiteral("WriteUSB Error!"));
        run_.log.print("\t + WriteUSB Error!\r\n");
        break;
    case ExchangeResult::ReadFailed:
        run_.message(QStringLiteral("ReadUSB Error!"));
        run_.log.print("\t + ReadUSB Error!\r\n");
        break;
    case ExchangeResult::CommFailed: {
        run_.log.print("\t +  COMM Error!\r\n");
        SocketStatus ignored;
        commEnd(ignored);
        break;
    }
    case ExchangeResult::Finished: break;
    default: run_.log.print("\t +  Error!\r\n"); break;
    }
    run_.log.print("\t ->  Exit Download!\r\n");
}

void ChipCommands::endRun(ExchangeResult code)
{
    // A run stopped by the closing window ends without a word: the window is gone.
    if (!run_.stopped()) {
        reportFailure(code);
        if (run_.options.checkProgram) {
            // Chips count as good only when the run got as far as its closing check.
            const int good = run_.closingCheckDone ? run_.goodSockets() : 0;
            run_.display.showCounters(run_.tally.add(uint32_t(run_.socketCount), uint32_t(good)));
        }
    }
    run_.exchange.close();
    run_.file.reset();
    if (!run_.stopped())
        run_.display.restoreButtons();
    run_.gate.leave();
}
