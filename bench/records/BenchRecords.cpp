// What a run record costs the run that writes it: one append with its sync, on a new file and on
// one that already holds 100 000 records.
#include "bench/records/SevenSocketRun.h"
#include "records/RecordBook.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {
double medianAppendMicroseconds(const RecordBook &book, const QDateTime &start)
{
    std::vector<double> times;
    for (int i = 0; i < 51; ++i) {
        const auto before = std::chrono::steady_clock::now();
        if (book.append(sevenSocketRun(start)))
            return -1;
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - before).count());
    }
    std::nth_element(times.begin(), times.begin() + 25, times.end());
    return times[25];
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // On the disk the build is on, as the records would be, not in a memory-backed /tmp.
    QTemporaryDir work(QCoreApplication::applicationDirPath() + "/bench_records-XXXXXX");
    const RecordBook book(work.path());
    const QDateTime day(QDate(2026, 12, 15), QTime(8, 0));
    std::printf("records.append.us %.0f us <10000\n", medianAppendMicroseconds(book, day));

    const QDateTime full = day.addDays(1);
    {
        QFile file(book.fileOf(full.date()));
        file.open(QIODevice::WriteOnly);
        const QByteArray line = sevenSocketRun(full).toLine();
        for (int i = 0; i < 100000; ++i)
            file.write(line);
    }
    std::printf("records.append_at_100k.us %.0f us <10000\n", medianAppendMicroseconds(book, full));
    return 0;
}
