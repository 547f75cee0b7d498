// A line of a records file, from a disk that may hold anything: what the quick reader gives,
// QJsonDocument gives too.
#include "records/HistoryLine.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView line(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto quick = quickHistoryLine(line))
        FUZZ_CHECK(quick == jsonHistoryLine(line));
    return 0;
}
