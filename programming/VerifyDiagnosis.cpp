/*
 * Reads back a MASTER chunk that failed verify and classifies it. compareReadBack compares the
 * bytes with the file's, readBackText words the finding for the operator, and diagnoseMasterVerify
 * ties them together over the exchange. It stores the finding in the run record and sends the same
 * text to the log and the operator's message.
 */
#include "programming/VerifyDiagnosis.h"

#include "programming/ChipCommands.h"

#include <vector>

QString chunkText(const RunRecord::Range &range)
{
    return QString::asprintf("%05X~%05X", range.first, range.last);
}

ReadBackFinding compareReadBack(const VerifyMiss &miss, const QByteArray *read)
{
    // A missing read or one of another length can't be compared byte by byte, so it counts as
    // unreadable rather than as a difference.
    if (!read || read->size() != miss.expected.size())
        return {RunRecord::ReadBack::Unreadable, std::nullopt};
    for (qsizetype i = 0; i < read->size(); ++i)
        if (read->at(i) != miss.expected.at(i))
            return {
                RunRecord::ReadBack::Differs,
                RunRecord::Difference{miss.address + uint32_t(i), uint8_t(miss.expected.at(i)), uint8_t(read->at(i))}};
    return {RunRecord::ReadBack::AsFile, std::nullopt};
}

QString readBackText(int socket, const VerifyMiss &miss, const ReadBackFinding &finding)
{
    const QString chunk =
        chunkText({miss.address, miss.address + uint32_t(std::max<qsizetype>(miss.expected.size(), 1)) - 1});
    const QString head = socketName(socket) + QStringLiteral(" Verify Error");
    switch (finding.readBack) {
    case RunRecord::ReadBack::Differs: {
        // compareReadBack sets a difference with every Differs finding it returns.
        const RunRecord::Difference &d = *finding.difference;
        return head + QString::asprintf(" at 0x%05X: expected 0x%02X, read 0x%02X - ", d.address, d.expected, d.read)
               + d.verdict();
    }
    case RunRecord::ReadBack::AsFile:
        return head + QStringLiteral(" in ") + chunk
               + QStringLiteral(": reads back as the file (the chip refused the verify)");
    case RunRecord::ReadBack::Unreadable:
    // NotRead, like Unreadable, falls through to the can't-be-read-back text after the switch.
    case RunRecord::ReadBack::NotRead: break;
    }
    return head + QStringLiteral(" in ") + chunk + QStringLiteral(": can't be read back");
}

void diagnoseMasterVerify(RunContext &run, ChipCommands &chip)
{
    // The window is gone: nothing is read or told.
    if (run.stopped())
        return;
    // Expects the run to have recorded the MASTER's verify miss; it is dereferenced unchecked.
    const VerifyMiss &miss = *run.masterVerifyMiss;
    QByteArray read(miss.expected.size(), '\0');
    bool readOk = false;
    // With the exchange not open, readOk stays false and the finding becomes Unreadable.
    if (run.exchange.open()) {
        run.exchange.clearReceiveBuffer();
        SocketStatus status{};
        // A good read needs both an Ok exchange and a zero status for socket 0, the MASTER.
        readOk = chip.fetchChipData(miss.address, uint32_t(read.size()), reinterpret_cast<uint8_t *>(read.data()),
                                    status, [](int) {})
                     == ExchangeResult::Ok
                 && status[0] == 0;
        // These run whether the fetch succeeded or not, once the exchange was opened.
        chip.commEnd(status);
        exitDownload(run.exchange);
    }
    const ReadBackFinding finding = compareReadBack(miss, readOk ? &read : nullptr);
    RunRecord::Socket &master = run.record.sockets[0];
    master.readBack = finding.readBack;
    master.firstDifference = finding.difference;
    const QString text = readBackText(0, miss, finding);
    run.log.print("☞ %s\r\n", text.toUtf8().constData());
    run.message(text);
}
