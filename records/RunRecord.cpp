/*
 * Turns a RunRecord into one line of compact JSON for a day's records file. Small helpers give
 * times with their offset, numbers as upper-case hex and enums as lower-case names. socketJson,
 * deviceJson and boxJson build the nested objects, writing null for each absent optional. toLine
 * adds the derived totals, duration and throughput, and endingText gives the ending names that the
 * history reader matches back to endings.
 */
#include "records/RunRecord.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
QString timeText(const QDateTime &time)
{
    // Pins the time to the offset it already has, so the text is its wall-clock time followed by
    // that offset, as HistoryRow keeps it.
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QString hex32(uint32_t value)
{
    // Eight digits, zero-padded: 0xABC gives 00000ABC.
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

QString resultName(RunRecord::Result result)
{
    // NotRun falls to the return below; with no default, a compiler that checks switches can flag
    // an enumerator added later.
    switch (result) {
    case RunRecord::Result::Good: return QStringLiteral("good");
    case RunRecord::Result::Failed: return QStringLiteral("failed");
    case RunRecord::Result::Unfinished: return QStringLiteral("unfinished");
    case RunRecord::Result::NotRun: break;
    }
    return QStringLiteral("not run");
}

QString hex8(uint8_t value)
{
    // Two digits, zero-padded: 5 gives 05.
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

QString readBackName(RunRecord::ReadBack readBack)
{
    switch (readBack) {
    case RunRecord::ReadBack::Unreadable: return QStringLiteral("unreadable");
    case RunRecord::ReadBack::AsFile: return QStringLiteral("as file");
    case RunRecord::ReadBack::Differs: return QStringLiteral("differs");
    case RunRecord::ReadBack::NotRead: break;
    }
    return QStringLiteral("not read");
}

QJsonObject socketJson(int index, const RunRecord::Socket &socket)
{
    // Index 0 is MASTER and 1 to 6 are PACK-1 to PACK-6, in the order of the record's socket list.
    QJsonObject json{{"socket", index == 0 ? QStringLiteral("MASTER") : QStringLiteral("PACK-%1").arg(index)},
                     {"inUse", socket.inUse},
                     {"result", resultName(socket.result)}};
    // chipId, failedStep, range and checksum are always written, as null when unknown or, for
    // failedStep, when it is empty.
    json["chipId"] = socket.chipId ? QJsonValue(*socket.chipId) : QJsonValue::Null;
    json["failedStep"] = socket.failedStep.isEmpty() ? QJsonValue::Null : QJsonValue(socket.failedStep);
    json["range"] =
        socket.range ? QJsonValue(QJsonArray{hex32(socket.range->first), hex32(socket.range->last)}) : QJsonValue::Null;
    json["checksum"] = socket.checksum ? QJsonValue(hex32(*socket.checksum)) : QJsonValue::Null;
    // Only a socket whose failed chunk was read back tells what it read.
    if (socket.readBack != RunRecord::ReadBack::NotRead)
        json["readBack"] = readBackName(socket.readBack);
    if (const auto &d = socket.firstDifference)
        json["firstDifference"] = QJsonObject{{"address", hex32(d->address)},
                                              {"expected", hex8(d->expected)},
                                              {"read", hex8(d->read)},
                                              {"verdict", d->verdict()}};
    return json;
}
} // namespace

QJsonObject deviceJson(const RunRecord::Device &device)
{
    return {{"number", device.number}, {"name", device.name}, {"version", device.version}};
}

QJsonObject boxJson(const RunRecord::Device &box)
{
    return {{"serial", box.serial.isEmpty() ? QJsonValue::Null : QJsonValue(box.serial)},
            {"number", box.number},
            {"name", box.name},
            {"version", box.version},
            {"simulated", box.simulated}};
}

QString RunRecord::Difference::verdict() const
{
    // Worked: with expected F0 and read F8, read & ~expected leaves 08, a bit the file clears
    // still set, and expected & ~read leaves 0, so the verdict is not programmed.
    const bool notProgrammed = (read & ~expected) != 0;
    const bool notErased = (expected & ~read) != 0;
    if (notProgrammed && notErased)
        return QStringLiteral("holds bits the file clears and lacks bits it sets");
    if (notProgrammed)
        return QStringLiteral("holds bits the file clears (not programmed?)");
    return QStringLiteral("lacks bits the file sets (not erased?)");
}

QByteArray RunRecord::toLine() const
{
    QJsonArray fileList;
    for (const File &file : files)
        fileList.append(QJsonObject{{"path", file.path},
                                    {"size", file.size},
                                    {"startSector", file.startSector},
                                    {"checksum", hex32(file.checksum)}});
    QJsonArray socketList;
    int good = 0;
    int failed = 0;
    for (int i = 0; i < sockets.size(); ++i) {
        socketList.append(socketJson(i, sockets[i]));
        // Unfinished and NotRun sockets count in neither total.
        good += sockets[i].result == Result::Good;
        failed += sockets[i].result == Result::Failed;
    }
    // Clamped so an end before the start gives 0, never a negative duration.
    const qint64 milliseconds = std::max<qint64>(0, start.msecsTo(end));
    // Written with kFormat so the reader can pass over lines of a later format. bytesPerSecond:
    // 3,000,000 bytes over 1500 ms gives 2,000,000; a zero duration gives 0 instead of dividing by
    // zero.
    const QJsonObject json{
        {"record", kFormat},
        {"id", id},
        {"station", station},
        {"start", timeText(start)},
        {"end", timeText(end)},
        {"varnel", varnelVersion},
        {"login", login},
        {"operation", operation},
        {"options", options},
        {"image", image ? QJsonValue(deviceJson(*image)) : QJsonValue::Null},
        {"box", box ? QJsonValue(boxJson(*box)) : QJsonValue::Null},
        {"job", job ? QJsonValue(QJsonObject{{"name", job->name}, {"sha256", job->sha256}}) : QJsonValue::Null},
        {"files", fileList},
        {"sockets", socketList},
        {"totals", QJsonObject{{"good", good}, {"failed", failed}}},
        {"durationMs", milliseconds},
        {"bytes", bytes},
        {"bytesPerSecond", milliseconds > 0 ? bytes * 1000 / milliseconds : 0},
        {"ending", endingText(ending)},
    };
    // Compact JSON holds no line break, so the one added here makes exactly one line per run.
    return QJsonDocument(json).toJson(QJsonDocument::Compact) + '\n';
}

QString endingText(RunRecord::Ending ending)
{
    // The history reader compares against these names, so changing one makes older lines read as
    // damaged.
    switch (ending) {
    case RunRecord::Ending::Finished: return QStringLiteral("finished");
    case RunRecord::Ending::Failed: return QStringLiteral("failed");
    case RunRecord::Ending::Stopped: return QStringLiteral("stopped");
    case RunRecord::Ending::Refused: break;
    }
    return QStringLiteral("refused");
}
