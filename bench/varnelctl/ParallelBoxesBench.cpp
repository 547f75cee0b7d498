// Four varnelctl processes programming and verifying four simulated boxes at once, against one
// box alone: boxes on one PC must not slow each other. Each exchange takes 1 ms, as a box on USB,
// and each run programs and verifies a 64 KB file.
#include "tests/equipment/SimulatedBoxEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
// The run for n boxes uses the first n serials, so no run may ask for more boxes than this list
// holds.
const QStringList kSerials{"SIM-A", "SIM-B", "SIM-C", "SIM-D"};
// Each measurement is the fastest of this many runs, which keeps one slow start from deciding the
// result.
constexpr int kRounds = 3;

class Stand {
public:
    // Copies varnelctl and Varnel from VARNEL_DIST into a private program folder, writes the 64 KB
    // file and sets up four simulated boxes with 1000 µs per exchange; false on the first step
    // that fails, and run needs it to have succeeded.
    bool prepare()
    {
        const QString program = dir_.filePath("program");
        QDir().mkpath(program);
        // QFile::copy does not overwrite an existing file, so prepare works once per Stand.
        for (const char *name : {"varnelctl", "Varnel"})
            if (!QFile::copy(QDir(VARNEL_DIST).filePath(name), QDir(program).filePath(name)))
                return false;
        QFile file(firmware());
        if (!file.open(QIODevice::WriteOnly))
            return false;
        QByteArray bytes(64 * 1024, '\0');
        // Byte i takes the low eight bits of i * 13 + 5: byte 0 is 5, byte 1 is 18, byte 20 is
        // 265, which wraps to 9.
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 13 + 5);
        file.write(bytes);
        return simulated_.isValid() && simulated_.setBoxes(kSerials)
               && simulated_.setScenario(R"({"latencyUs": 1000})");
    }

    // Seconds until `boxes` runs started together have all ended; negative when one failed.
    double run(int boxes)
    {
        simulated_.stopTracing();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The three XDG folders point inside the temporary folder, so the runs read and write
        // nothing in the user's own folders; only the runtime folder is created here.
        env.insert("XDG_RUNTIME_DIR", dir_.filePath("runtime"));
        env.insert("XDG_CONFIG_HOME", dir_.filePath("config"));
        env.insert("XDG_DATA_HOME", dir_.filePath("data"));
        env.insert("VARNEL_DRIVER", QDir(VARNEL_DIST).filePath("libQuellink.so"));
        QDir().mkpath(dir_.filePath("runtime"));
        std::vector<std::unique_ptr<QProcess>> processes;
        QElapsedTimer timer;
        // Timing starts before the first process starts, so the start-up of every process counts
        // toward the result.
        timer.start();
        for (int i = 0; i < boxes; ++i) {
            auto process = std::make_unique<QProcess>();
            process->setProcessEnvironment(env);
            process->start(dir_.filePath("program/varnelctl"),
                           {"program", "--quiet", "--box", kSerials[i], firmware()});
            processes.push_back(std::move(process));
        }
        bool good = true;
        for (const auto &process : processes)
            good = process->waitForFinished(300000) && process->exitCode() == 0 && good;
        // Nanoseconds to seconds: 2 500 000 000 ns gives 2.5.
        return good ? double(timer.nsecsElapsed()) / 1e9 : -1.0;
    }

private:
    QString firmware() const { return dir_.filePath("fw.bin"); }

    QTemporaryDir dir_;
    SimulatedBoxEnvironment simulated_;
};

// Runs `boxes` boxes kRounds times on the same stand and keeps the shortest time; -1 as soon as
// any run fails.
double best(Stand &stand, int boxes)
{
    double fastest = -1.0;
    for (int round = 0; round < kRounds; ++round) {
        const double seconds = stand.run(boxes);
        if (seconds < 0)
            return -1.0;
        // The first successful run sets the starting value, because -1 marks that none has been
        // measured yet.
        fastest = fastest < 0 ? seconds : std::min(fastest, seconds);
    }
    return fastest;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Stand stand;
    if (!stand.prepare()) {
        std::fprintf(stderr, "bench_varnelctl: the program folder or the boxes can't be set up\n");
        return 1;
    }
    // Both measurements use the same stand, so the four boxes and their state carry over from the
    // single-box runs.
    const double alone = best(stand, 1);
    const double together = best(stand, int(kSerials.size()));
    // A failed measurement is -1, so this test catches it before the ratio is taken.
    if (alone <= 0 || together <= 0) {
        std::fprintf(stderr, "bench_varnelctl: a run failed\n");
        return 1;
    }
    std::printf("boxes.program_verify_1.s %.2f s info\n", alone);
    std::printf("boxes.program_verify_4.s %.2f s info\n", together);
    // For example, 2.00 s alone and 2.10 s together give 1.05, within the printed limit of 1.10;
    // the exit code does not depend on that limit.
    std::printf("boxes.parallel4.ratio %.2f x <=1.10\n", together / alone);
    return 0;
}
