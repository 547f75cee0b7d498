/*
 * Judges each socket's reply to a step. judge walks the sockets in use, marks a newly failing one
 * red on screen and in the record with the step and working range, and writes OK on a final step.
 * The check functions supply what counts as a failure and the extra text for a line. When no
 * socket is left good, judge ends the communication and tells the user, and its false return makes
 * callers end with kAlreadyReported.
 */
#include "programming/ChipCommands.h"

#include "programming/VerifyDiagnosis.h"

// Every socket in use that `fails` is marked; the others read OK on a final step.
template <class Fails, class Detail>
bool ChipCommands::judge(const QString &stepName, bool final, Fails fails, Detail detail)
{
    bool anyGood = false;
    for (int i = 0; i < run_.socketCount; ++i) {
        bool &good = run_.socketGood[size_t(i)];
        // fails is asked for every socket, including those already failed, so a failed socket
        // stays failed.
        if (fails(i)) {
            // A socket that failed earlier keeps the text of the step it failed.
            if (good) {
                RunRecord::Socket &account = run_.record.sockets[i];
                account.failedStep = stepName;
                account.range = run_.workingRange;
                run_.display.setSocketColour(i, colours::kFailed);
                run_.display.setSocketText(i, stepName + detail(i) + QStringLiteral("  → ERROR!"));
            }
            good = false;
        } else if (good && final) {
            run_.display.setSocketText(i, stepName + detail(i) + QStringLiteral("  → OK!"));
        }
        // A single socket still good is enough for the run to go on.
        anyGood = anyGood || good;
    }
    if (anyGood)
        return true;
    SocketStatus ignored;
    commEnd(ignored);
    run_.message(QStringLiteral("All Chips are Error!(") + stepName + QStringLiteral(" Error)\r\nCheck your Varnel!"));
    run_.log.print("All Chips are Error!\r\n");
    return false;
}

bool ChipCommands::checkSockets(uint8_t expected, const uint8_t *values, const QString &stepName, bool final)
{
    // values holds one byte per socket, MASTER at 0. Example: expected 0x01 and values {1, 0, 1,
    // ...} fail PACK-1 only.
    return judge(
        stepName, final, [&](int i) { return values[i] != expected; }, [](int) { return QString(); });
}

bool ChipCommands::checkSocketChecksums(const SocketStatus &mismatch,
                                        const std::array<QString, kSocketSlots> &checksumTexts, const QString &stepName,
                                        bool final)
{
    return judge(
        stepName, final, [&](int i) { return mismatch[size_t(i)] != 0; },
        [&](int i) { return checksumTexts[size_t(i)]; });
}

bool ChipCommands::checkVerifiedChunk(const uint8_t *values, const uint8_t *bytes, int count, const QString &stepName,
                                      bool final)
{
    // A nonzero byte is that socket's verify miss for this chunk.
    const auto fails = [&](int i) { return values[i] != 0; };
    // With no working range, the logged addresses read 0 ~ 0.
    const RunRecord::Range range = run_.workingRange.value_or(RunRecord::Range{});
    for (int i = 0; i < run_.socketCount; ++i) {
        // Only sockets still good are logged. judge then fails them, so each socket logs at most
        // its first failing chunk.
        if (!run_.socketGood[size_t(i)] || !fails(i))
            continue;
        run_.log.print("\t +  %s Verify Error! Address = 0x%05X ~ 0x%05X\r\n", socketName(i).toUtf8().constData(),
                       range.first, range.last);
        // Only the MASTER's miss is kept, with `count` bytes of the file, for the diagnosis when
        // the run ends. Being the first miss, it is never overwritten.
        if (i == 0)
            run_.masterVerifyMiss = VerifyMiss{range.first, QByteArray(reinterpret_cast<const char *>(bytes), count)};
    }
    // The range's text only for a failing socket's line: nearly every chunk passes.
    return judge(stepName, final, fails,
                 [&](int i) { return fails(i) ? QLatin1Char(' ') + chunkText(range) : QString(); });
}

ExchangeResult ChipCommands::checkIdentity(uint8_t chipId, uint8_t manufId, uint8_t devId)
{
    run_.step = QStringLiteral("Read ID");
    ChipIdReport report{};
    if (const ExchangeResult result = queryChipIds(report); result != ExchangeResult::Ok) {
        run_.message(QStringLiteral("Read ID Error!"));
        return result;
    }
    // The report holds a flag byte at 0, then seven chip ids from 1, seven bytes from 8 and seven
    // from 15, one per socket.
    for (int i = 0; i < run_.socketCount; ++i) {
        run_.record.sockets[i].chipId = report[size_t(1 + i)];
        run_.display.setSocketColour(i, colours::kSocketIdentified);
    }
    if (!checkSockets(chipId, report.data() + 1, QStringLiteral("Read ID"), true))
        return kAlreadyReported;
    // The second and third checks run only when the flag byte is 1.
    if (report[0] == 1) {
        if (!checkSockets(manufId, report.data() + 8, QStringLiteral("InterFlash Manuf ID"), true))
            return kAlreadyReported;
        if (!checkSockets(devId, report.data() + 15, QStringLiteral("InterFlash Device ID"), true))
            return kAlreadyReported;
    }
    return ExchangeResult::Ok;
}
