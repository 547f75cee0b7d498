// How long the GUI thread goes without processing events while the real windows work offscreen
// over the simulated box at zero latency, and how long what the operator watches (progress,
// counters, the step and status lines) stays unchanged meanwhile.
#include "tests/equipment/SimulatedBoxEnvironment.h"
#include "programming/ui/CDownWindow.h"
#include "programming/ui/DownWindowIds.h"
#include "nand/ui/CNandFlashManagement.h"
#include "nand/ui/NandFlashManagementIds.h"
#include "nand/ui/CReadNdFlash.h"
#include "nand/ui/ReadNdFlashIds.h"
#include "checksum-viewer/ui/CTallwickDlg.h"
#include "checksum-viewer/ui/TallwickDlgIds.h"
#include "shell/ui/CVarnelDlg.h"
#include "shell/ui/VarnelDlgIds.h"
#include "kit/ControlId.h"
#include "kit/MaskedField.h"
#include "kit/ReportList.h"

#include "bench/support/StallMeter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>

namespace {
// Answers Ok to every prompt without showing anything, so no run stops for a question.
struct Silent : Prompter {
    Answer show(const QString &, const QString &, Buttons, Icon) override { return Answer::Ok; }
};

// Hands back whatever `next` holds: every file in it, or its first entry (empty when `next` is
// empty) for a single file; saveFile always gives an empty path.
struct HandedFiles : FileChooser {
    QStringList next;
    QStringList openFiles(const QString &, const QString &, const QString &) override { return next; }
    QString openFile(const QString &, const QString &, const QString &) override { return next.value(0); }
    QString saveFile(const QString &, const QString &, const QString &) override { return {}; }
};

// Each round's figures; the middle round is reported: one round says little on a busy machine,
// and the least disturbed one hides a stall that comes and goes.
struct Figures {
    std::vector<double> stallMs;
    std::vector<double> unchangedMs;
    bool ok = true;

    // No figures and ok false, so print reports the scenario as failed.
    static Figures failed() { return {{}, {}, false}; }
    // Records one round; ok stays false from the first failed round on.
    void add(const StallMeter &meter, bool roundOk)
    {
        stallMs.push_back(meter.longestStallMs());
        unchangedMs.push_back(meter.longestUnchangedMs());
        ok = ok && roundOk;
    }
};

// Takes a copy, sorts it and picks the element at size / 2, the upper middle for an even count;
// with five rounds that is the third smallest, and empty input gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

QString dist()
{
    // The dist folder beside the program's folder, where the library and the Varnel program are
    // taken from.
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../dist")).absolutePath();
}

// A box of this scenario, untraced, with its own state, settings and log in `folder`, for as long
// as what this gives lives.
std::unique_ptr<SimulatedBoxEnvironment> useBox(const QString &folder, const QByteArray &scenario)
{
    QDir().mkpath(folder);
    auto box = std::make_unique<SimulatedBoxEnvironment>(scenario, folder);
    box->stopTracing();
    // User-scope settings are redirected into the folder, so each scenario's windows read and
    // write their own settings file.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder + QStringLiteral("/settings"));
    return box;
}

QString writeFile(const QString &path, qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // A pattern that changes from byte to byte; returning the path lets the call sit inside
    // addFiles.
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 131) ^ (i >> 11));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    return path;
}

// Runs the event loop until `done`; false on time-out.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 120000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        // Waits at most 5 ms for events, so `done` and the time-out are checked at least that
        // often when nothing happens.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Lets a window that was just shown paint itself before anything is measured.
void settle()
{
    QElapsedTimer clock;
    clock.start();
    waitFor([&] { return clock.elapsed() >= 200; });
}

// Rejects the modal windows of these ids as soon as they show, noting each.
class ModalCloser {
public:
    explicit ModalCloser(std::set<QString> ids, std::function<void(QWidget *)> inspect = {})
        : ids_(std::move(ids)), inspect_(std::move(inspect))
    {
        // Polls every 5 ms; only a QDialog whose object name is in `ids` is touched, and `inspect`
        // runs before reject so it still sees the dialog's contents.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!modal || !ids_.count(modal->objectName()))
                return;
            if (inspect_)
                inspect_(modal);
            ++closed;
            modal->reject();
        });
        // The timer is a member, so polling stops when the closer is destroyed at the end of the
        // scenario.
        timer_.start(5);
    }
    int closed = 0;

private:
    std::set<QString> ids_;
    std::function<void(QWidget *)> inspect_;
    QTimer timer_;
};

template <class W, class Id>
W *child(QWidget *window, Id id)
{
    return findControl<W>(window, id);
}

template <class Id>
QString labelText(QWidget *window, Id id)
{
    return child<QLabel>(window, id)->text();
}

template <class Id>
QString barValue(QWidget *window, Id id)
{
    // The bar's value as text, so the meter compares it like the label readers.
    return QString::number(child<QProgressBar>(window, id)->value());
}

// A Program run and a Verify run of 512 KB in all seven sockets.
Figures programVerify(const QString &folder, int rounds)
{
    const auto box = useBox(folder, R"({"firmware": {"device": 6}, "latencyUs": 0})");
    Session session(QStringLiteral("Varnel"), folder + QStringLiteral("/records"));
    if (!session.driver.bind(folder, dist() + QStringLiteral("/libQuellink.so")))
        return Figures::failed();
    session.log.open(folder + QStringLiteral("/Varnel Log.txt"));
    Silent prompter;
    HandedFiles files;
    // The device is set on the session and the confirmed box is built from the same number,
    // version and name, so the window starts with the box already known.
    const CurrentDevice &device = session.device =
        CurrentDevice{0x0006, 0x0102, QStringLiteral("ORIOLE-512K"), 64, 512, 0x22, 0x1C, 0x4F};
    session.box = ConfirmedBox{{device.number, device.version}, device.name};
    CDownWindow window(session, WindowSeams{prompter, files});
    window.show();
    window.addFiles({writeFile(folder + QStringLiteral("/image512k.bin"), 512 * 1024)});
    settle();
    // What the operator watches here: the total progress bar and the step line.
    StallMeter meter({[&] { return barValue(&window, DownWindowId::TotalProgress); },
                      [&] { return labelText(&window, DownWindowId::StepLine); }});
    auto *program = child<QPushButton>(&window, DownWindowId::Program);
    auto *verify = child<QPushButton>(&window, DownWindowId::Verify);
    // A run has ended once its buttons are back.
    auto ended = [&] { return !session.gate.isBusy() && program->isEnabled(); };
    Figures figures;
    for (int round = 0; round < rounds; ++round) {
        meter.start();
        program->click();
        bool ok =
            waitFor(ended) && labelText(&window, DownWindowId::Master) == QStringLiteral("Program Complete  → OK!");
        verify->click();
        // waitFor comes first so the Verify run is always waited out, even after a failed Program
        // run, before the meter stops.
        ok = waitFor(ended) && ok;
        meter.stop();
        // The round counts only if Program ended with its complete text and Verify with its own.
        figures.add(meter, ok && labelText(&window, DownWindowId::Master) == QStringLiteral("Verify Complete  → OK!"));
    }
    window.reject();
    return figures;
}

// RUN loading the largest image the Device folder takes (the largest flash, 512 KB) into a box
// that runs another one, from the main window.
Figures firmwareLoad(const QString &folder, int rounds)
{
    Figures figures;
    for (int round = 0; round < rounds; ++round) {
        // Each round gets its own folder and a new box from the same scenario, so no round loads
        // into what an earlier one left.
        const QString roundFolder = folder + QStringLiteral("/%1").arg(round);
        const auto box = useBox(roundFolder, R"({"latencyUs": 0, "boxFlash": {"sizeKB": 2048}})");
        const QString program = roundFolder + QStringLiteral("/program/Varnel");
        QDir().mkpath(roundFolder + QStringLiteral("/program/Device"));
        // The program is copied into program/ so that the paths derived from it find the image in
        // program/Device.
        QFile::copy(dist() + QStringLiteral("/Varnel"), program);
        QByteArray image(512 * 1024, '\0');
        for (int i = 0; i < image.size(); ++i)
            image[i] = char(i * 31 + (i >> 9));
        image.replace(0, 4, QByteArray("\x06\x00\x03\x01", 4)); // ORIOLE-512K version 1.03
        QFile imageFile(roundFolder + QStringLiteral("/program/Device/ORIOLE-512K.bin"));
        imageFile.open(QIODevice::WriteOnly);
        imageFile.write(image);
        imageFile.close();

        Silent prompter;
        HandedFiles files;
        CVarnelDlg window({ProgramPaths::fromProgramPath(program), prompter, files, dist() + "/libQuellink.so",
                           roundFolder + QStringLiteral("/records")});
        // A window that can't initialise ends the whole scenario as failed.
        if (!window.initialise())
            return Figures::failed();
        window.show();
        settle();
        const QString complete = QStringLiteral(" Execute Binary File Loading Complete!");
        StallMeter meter({[&] { return barValue(&window, VarnelDlgId::LoadingProgress); },
                          [&] { return labelText(&window, VarnelDlgId::LoadedBytes); }});
        // A dialog with the download window's Dialog id is rejected as it appears, and the run
        // counts as done once exactly one was closed and the window is no longer busy.
        ModalCloser closer({controlName(DownWindowId::Dialog)});
        meter.start();
        child<QPushButton>(&window, VarnelDlgId::Run)->click();
        const bool ok = waitFor([&] { return closer.closed == 1 && !window.busy(); });
        meter.stop();
        // Success also needs the second line's text, which starts with a space.
        figures.add(meter, ok && labelText(&window, VarnelDlgId::SecondLine) == complete);
        window.close();
    }
    return figures;
}

// Read Block of 256 blocks of 16 KB, ending with the read view of the 4 MB read.
Figures nandRead(const QString &folder, int rounds)
{
    const auto box = useBox(
        folder, R"({"firmware": {"device": 2}, "latencyUs": 0, "nand": {"blockSize": 16384, "totalBlocks": 512}})");
    Session session(QStringLiteral("Varnel"), folder + QStringLiteral("/records"));
    if (!session.driver.bind(folder, dist() + QStringLiteral("/libQuellink.so")))
        return Figures::failed();
    session.log.open(folder + QStringLiteral("/Varnel Log.txt"));
    Silent prompter;
    HandedFiles files;
    session.device.name = QStringLiteral("KV208 NAND");
    session.box = ConfirmedBox{{0x0002, 0x0102}, session.device.name};
    CNandFlashManagement window(session, WindowSeams{prompter, files}, nullptr);
    window.show();
    // Refresh must finish first: Read Block is waited for until it is enabled and no operation
    // runs, and on time-out the status line is printed.
    child<QPushButton>(&window, NandFlashManagementId::Refresh)->click();
    auto *read = child<QPushButton>(&window, NandFlashManagementId::ReadBlock);
    if (!waitFor([&] { return !window.operationRunning() && read->isEnabled(); })) {
        std::fprintf(stderr, "bench_gui: Refresh failed: %s\n",
                     qPrintable(labelText(&window, NandFlashManagementId::Status)));
        return Figures::failed();
    }
    // Start block 0 and a count of 256, entered as five-digit masked text.
    child<MaskedField>(&window, NandFlashManagementId::ReadStartBlock)->setPromptText(QStringLiteral("00000"));
    child<MaskedField>(&window, NandFlashManagementId::ReadCount)->setPromptText(QStringLiteral("00256"));
    settle();
    qint64 shown = 0;
    // Notes the hex view's data size before the read view is rejected; a full read shows 256 ×
    // 16384 = 4,194,304 bytes.
    ModalCloser closer({controlName(ReadNdFlashId::Dialog)},
                       [&shown](QWidget *view) { shown = static_cast<CReadNdFlash *>(view)->hexView()->dataSize(); });
    StallMeter meter({[&] { return barValue(&window, NandFlashManagementId::Progress); },
                      [&] { return labelText(&window, NandFlashManagementId::Status); }});
    Figures figures;
    for (int round = 0; round < rounds; ++round) {
        // Reset each round, so a size from an earlier round can't pass this one.
        shown = 0;
        meter.start();
        read->click();
        // The closer counts across rounds, so round r waits for its (r + 1)th closed view.
        const bool ok = waitFor([&] { return closer.closed == round + 1 && read->isEnabled(); });
        meter.stop();
        if (!ok || shown != 256 * 16384)
            std::fprintf(stderr, "bench_gui: the read showed %lld bytes: %s\n", static_cast<long long>(shown),
                         qPrintable(labelText(&window, NandFlashManagementId::Status)));
        figures.add(meter, ok && shown == 256 * 16384);
    }
    window.reject();
    return figures;
}

// Tallwick's checksum of a 1 GB file.
Figures tallwick(const QString &folder, int rounds)
{
    const QString path = folder + QStringLiteral("/large.bin");
    {
        QFile file(path);
        // The 1 GB file is made by resizing, without writing any data; a failure ends the
        // scenario.
        if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(1) << 30))
            return Figures::failed();
    }
    Figures figures;
    for (int round = 0; round < rounds; ++round) {
        HandedFiles files;
        // LoadFiles is handed this file.
        files.next = {path};
        CTallwickDlg window(files);
        window.show();
        settle();
        auto *list = findControl<ReportList>(&window, TallwickDlgId::List);
        // The progress bar is found by its object name, not by a control id.
        auto *progress = window.findChild<QProgressBar *>(QStringLiteral("checksumProgress"));
        StallMeter meter({[&] { return QString::number(progress->value()); }});
        meter.start();
        child<QPushButton>(&window, TallwickDlgId::LoadFiles)->click();
        // Done once the list holds one row with column 2 filled; the round counts only if that
        // text has exactly 8 characters.
        const bool ok = waitFor([&] { return list->rowCount() == 1 && !list->text(0, 2).isEmpty(); });
        meter.stop();
        figures.add(meter, ok && list->text(0, 2).size() == 8);
    }
    QFile::remove(path);
    return figures;
}

void print(const char *scenario, const Figures &figures)
{
    // Each line gives a name, the figure, its unit and its target; a failed scenario prints one
    // failed line instead.
    if (!figures.ok) {
        std::printf("gui.%s.failed 1 run <1\n", scenario);
        return;
    }
    std::printf("gui.max_stall.%s.ms %.1f ms <50\n", scenario, median(figures.stallMs));
    std::printf("gui.max_unchanged.%s.ms %.1f ms <=100\n", scenario, median(figures.unchangedMs));
    std::fflush(stdout);
}
} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform unless the environment picks another, so windows work without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Large files go beside the bench program, in the build folder, not in /tmp.
    QTemporaryDir work(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_gui-XXXXXX"));
    // Five rounds per scenario, so print reports the third smallest of each figure.
    constexpr int kRounds = 5;
    print("program_verify_512k", programVerify(work.filePath(QStringLiteral("program")), kRounds));
    print("firmware_load_512k", firmwareLoad(work.filePath(QStringLiteral("loading")), kRounds));
    print("nand_read_256_blocks", nandRead(work.filePath(QStringLiteral("nand")), kRounds));
    // Tallwick's file goes straight into the work folder.
    print("tallwick_1gb", tallwick(work.path(), kRounds));
    return 0;
}
