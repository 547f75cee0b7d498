// A line of a records file, from a disk that may hold anything: read without a crash and without a
// byte past the line. And a record the program writes, its texts made of the same bytes, reads
// back to its fields.
#include "records/HistoryLine.h"
#include "records/RunRecord.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QTimeZone>

namespace {
QString text(FuzzInput &input)
{
    return QString::fromUtf8(input.piece());
}

RunRecord recordOf(FuzzInput &input)
{
    RunRecord record;
    const QTimeZone zone((input.u8() % 113 - 56) * 900);
    record.start = QDateTime(QDate(2026, 12, 15), QTime(0, 0), zone).addMSecs(qint64(input.u16()) * 1000);
    record.end = record.start.addMSecs(input.u16() - 1000);
    record.operation = text(input);
    record.login = text(input);
    for (int files = input.u8() % 4; files > 0; --files)
        record.files.append({text(input), input.u16(), input.u8(), input.u16()});
    for (int sockets = input.u8() % 9; sockets > 0; --sockets) {
        const uint8_t bits = input.u8();
        record.sockets.append({bool(bits & 1),
                               bits & 2 ? std::optional<int>(input.u8()) : std::nullopt,
                               RunRecord::Result(bits >> 2 & 3),
                               text(input),
                               {},
                               {}});
    }
    record.ending = RunRecord::Ending(input.u8() % 4);
    if (input.u8() & 1)
        record.job = RunRecord::Job{text(input), text(input)};
    return record;
}

void checkReadBack(HistoryLineReader &reader, const RunRecord &record)
{
    QByteArray line = record.toLine();
    line.chop(1);
    const auto read = reader.read(line);
    FUZZ_CHECK(read);
    FUZZ_CHECK(read->record == RunRecord::kFormat);
    FUZZ_CHECK(QDateTime::fromString(read->start, Qt::ISODateWithMs) == record.start);
    FUZZ_CHECK(read->ending == endingText(record.ending));
    FUZZ_CHECK(read->operation == record.operation);
    QStringList paths;
    for (const RunRecord::File &file : record.files)
        paths << file.path;
    FUZZ_CHECK(read->paths == paths);
    int good = 0;
    int failed = 0;
    uint8_t inUse = 0;
    for (qsizetype i = 0; i < record.sockets.size(); ++i) {
        good += record.sockets[i].result == RunRecord::Result::Good;
        failed += record.sockets[i].result == RunRecord::Result::Failed;
        // A seventh PACK has no bit.
        if (record.sockets[i].inUse && i <= 6)
            inUse |= uint8_t(1u << i);
    }
    FUZZ_CHECK(read->good == good && read->failed == failed);
    FUZZ_CHECK(read->durationMs == std::max<qint64>(0, record.start.msecsTo(record.end)));
    FUZZ_CHECK(read->socketsInUse == inUse);
    FUZZ_CHECK(record.job ? read->job == HistoryJob({record.job->name, record.job->sha256}) : !read->job);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One reader for every input, as a day's lines share one. Whatever the bytes hold, the reader
    // takes no byte past them: ASan checks its copy of the line.
    static HistoryLineReader reader;
    reader.read(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    FuzzInput input(data, size);
    checkReadBack(reader, recordOf(input));
    return 0;
}
