// How long the Run History takes to show a day of 100 000 records: from opening the window to all
// of them in the list, and to its newest rows.
#include "bench/records/SevenSocketRun.h"
#include "bench/support/QuietSeams.h"
#include "records/RecordBook.h"
#include "records/ui/RunHistoryDialog.h"
#include "records/ui/RunHistoryIds.h"
#include "kit/ControlId.h"
#include "session/Session.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    // Lets the widgets run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir work(QCoreApplication::applicationDirPath() + "/bench_records_view-XXXXXX");
    Session session(QStringLiteral("Varnel"), work.path());
    const RecordKeeper &records = session.records;
    const QDateTime start(QDate(2026, 12, 15), QTime(8, 0));
    {
        // 100 000 runs 500 ms apart span 50 000 s, from 08:00 to about 21:53, so all land in the
        // one file of that date in the session's records folder.
        QFile file(RecordBook(records.folder()).fileOf(start.date()));
        file.open(QIODevice::WriteOnly);
        for (int i = 0; i < 100000; ++i)
            file.write(sevenSocketRun(start.addMSecs(i * 500)).toLine());
    }

    QuietPrompter prompter;
    NoFiles files;

    std::vector<double> first;
    std::vector<double> all;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        // The timer starts before the dialog is built, so construction, showing and loading all
        // count.
        timer.start();
        RunHistoryDialog dialog(session, WindowSeams{prompter, files});
        const QAbstractItemModel *rows = findControl<QTableView>(&dialog, RunHistoryId::Rows)->model();
        double firstShown = 0;
        // The first reset that brings rows gives the time to the newest rows; later resets leave
        // it alone.
        QObject::connect(rows, &QAbstractItemModel::modelReset, &dialog, [&] {
            if (firstShown == 0 && rows->rowCount() > 0)
                firstShown = double(timer.nsecsElapsed()) / 1e6;
        });
        QEventLoop shown;
        // Ends the wait when the dialog reports its day shown.
        QObject::connect(&dialog, &RunHistoryDialog::dayShown, &shown, &QEventLoop::quit);
        dialog.show();
        shown.exec();
        // Runs what is still queued after dayShown, so the total includes it.
        QCoreApplication::processEvents();
        all.push_back(double(timer.nsecsElapsed()) / 1e6);
        first.push_back(firstShown);
    }
    // Index 2 of five partly sorted timings is their median.
    std::nth_element(first.begin(), first.begin() + 2, first.end());
    std::nth_element(all.begin(), all.begin() + 2, all.end());
    std::printf("records.view_100k.ms %.0f ms <300\n", all[2]);
    std::printf("records.view_100k_newest.ms %.0f ms -\n", first[2]);
    return 0;
}
