// The target chip commands and the runs built on them (download, Erase All, master read) over
// replies a box could send. Each input runs twice, with different bytes behind every reply:
// both runs must show, log and send the same, or something read a byte that did not arrive.
#include "programming/ChipCommands.h"
#include "programming/DownloadEngine.h"
#include "programming/EraseAll.h"
#include "programming/MasterRead.h"
#include "tests/fuzz/ReplyBox.h"
#include "tests/fuzz/Transcript.h"

#include <QFile>

#include <vector>

namespace {
// Everything one input decides, read once in LLVMFuzzerTestOneInput and handed by value to both
// runs, so each run starts from the same settings.
struct Settings {
    int operation = 0; // 0 download, 1 Erase All, 2 master read
    RunOptions options;
    bool checksumWanted = false;
    // Sockets the run drives, 1 to kSocketSlots once the input sets it; every socket number the
    // display receives is checked against it.
    int socketCount = kSocketSlots;
    CurrentDevice device;
    // Files to download with their start values; its size bounds the row numbers that
    // setFileProgress and setFileChecksum accept.
    DownloadJob job;
    uint32_t readStart = 0;
    uint32_t readLength = 0;
};

// Turns each display call into a transcript line and checks its socket, row or percent on the way,
// so an index out of range fails at once and any difference between the two runs shows in their
// transcripts.
class RecordingDisplay : public SocketDisplay {
public:
    RecordingDisplay(Transcript &transcript, const Settings &settings) : transcript_(transcript), settings_(settings) {}

    void setSocketText(int socket, const QString &text) override
    {
        checkSocket(socket);
        transcript_.add(QStringLiteral("socket %1: %2").arg(socket).arg(text));
    }
    void setSocketColour(int socket, Rgb colour) override
    {
        checkSocket(socket);
        transcript_.add(
            QStringLiteral("socket %1 colour %2,%3,%4").arg(socket).arg(colour.red).arg(colour.green).arg(colour.blue));
    }
    void setStepLine(const StepLine &line) override { transcript_.add(QStringLiteral("step ") + line.text()); }
    void setTotalProgress(int percent) override
    {
        FUZZ_CHECK(percent >= 0 && percent <= 100);
        transcript_.add(QStringLiteral("total %1").arg(percent));
    }
    void setTotalTextVisible(bool visible) override { transcript_.add(QStringLiteral("total text %1").arg(visible)); }
    void setFileProgress(int row, int percent) override
    {
        FUZZ_CHECK(row >= 0 && row < settings_.job.size());
        FUZZ_CHECK(percent >= 0 && percent <= 100);
        transcript_.add(QStringLiteral("row %1 progress %2").arg(row).arg(percent));
    }
    void setFileChecksum(int row, uint32_t checksum) override
    {
        FUZZ_CHECK(row >= 0 && row < settings_.job.size());
        transcript_.add(QStringLiteral("row %1 checksum %2").arg(row).arg(checksum));
    }
    void showCounters(const TallyCounts &counts) override
    {
        // Every tally the display shows must split into successes and failures with none left
        // over.
        FUZZ_CHECK(counts.success + counts.fail == counts.total);
        transcript_.add(QStringLiteral("counters %1 %2 %3").arg(counts.total).arg(counts.success).arg(counts.fail));
    }
    void restoreButtons() override { transcript_.add(QStringLiteral("buttons restored")); }
    // Comes from an input bit, so runs with and without checksums are both reached.
    bool checksumWanted() const override { return settings_.checksumWanted; }

private:
    void checkSocket(int socket) const { FUZZ_CHECK(socket >= 0 && socket < settings_.socketCount); }

    Transcript &transcript_;
    const Settings &settings_;
};

// Runs the chosen operation once against the reply box and returns all it made visible:
// transcript, log text and every request written. The driver stays bound across inputs, and the
// records folder and keeper are static as well.
QByteArray runOnce(Settings settings, const QByteArray &script, uint8_t fill)
{
    static LinkDriver driver;
    if (!driver.isBound())
        FUZZ_CHECK(driver.bind(QString(), QStringLiteral(REPLY_BOX_PATH)));
    // Identity is answered without the script, so the first script byte goes to the operation's
    // first other reply.
    replybox::load(script, fill, true);

    Transcript transcript;
    TranscriptPrompter prompter(transcript);
    RecordingDisplay display(transcript, settings);
    RunLog log;
    ResultTally tally;
    // Every run keeps its record, as in the program.
    static const QTemporaryDir recordsFolder;
    static RecordKeeper records(recordsFolder.path());
    RunContext run(driver, log.log, prompter, QStringLiteral("Varnel"), display, tally, records);
    run.options = settings.options;
    run.socketCount = settings.socketCount;
    // A fixed clock keeps every timing, and so the log, the same in both runs.
    run.clock = [] { return qint64(1000); };
    run.box = ConfirmedBox{};

    switch (settings.operation) {
    case 0: downloadWorker(run, settings.job, settings.device); break;
    case 1: eraseAllWorker(run, settings.device); break;
    default: {
        // Exactly the bytes asked for, so a chunk written past them is a heap overflow.
        std::vector<uint8_t> destination(settings.readLength);
        // Starts at -1 so that a first report of 0 passes the check that progress never falls.
        int last = -1;
        const auto progress = [&](int percent) {
            FUZZ_CHECK(percent >= 0 && percent <= 100 && percent >= last);
            last = percent;
            transcript.add(QStringLiteral("read progress %1").arg(percent));
        };
        bool ended = false;
        masterReadWorker(run, settings.device, settings.readStart, settings.readLength, destination.data(), progress,
                         [&](ExchangeResult code) {
            ended = true;
            transcript.add(QStringLiteral("read ended %1").arg(uint32_t(code)));
            // The read bytes join the transcript only on Finished, so a read that ended otherwise
            // compares by its end code alone.
            if (code == ExchangeResult::Finished)
                transcript.text +=
                    QByteArray(reinterpret_cast<const char *>(destination.data()), qsizetype(destination.size()));
        });
        // masterReadWorker must report an end before it returns, whatever the replies were.
        FUZZ_CHECK(ended);
        break;
    }
    }
    const TallyCounts counts = tally.counts();
    // No run counts more sockets than it was given.
    FUZZ_CHECK(counts.total <= uint32_t(settings.socketCount) && counts.success + counts.fail == counts.total);
    return transcript.text + log.text() + replybox::requests();
}

// A download file of `size` bytes in the fuzz folder.
QString downloadFile(int index, int size)
{
    const QString path = fuzzFolder().filePath(QStringLiteral("file%1.bin").arg(index));
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + index);
    file.write(bytes);
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    Settings s;
    s.operation = in.u8() % 3;
    const uint8_t flags = in.u8();
    // Bits 0 to 4 set the five run options in order; bit 5 sets checksumWanted.
    s.options = {flags & 1, flags >> 1 & 1, flags >> 2 & 1, flags >> 3 & 1, flags >> 4 & 1};
    s.checksumWanted = flags >> 5 & 1;
    // u8 % kSocketSlots gives 0 to kSocketSlots - 1, so the count runs from 1 to kSocketSlots.
    s.socketCount = 1 + in.u8() % kSocketSlots;
    // Small flashes keep a run within what one input can answer.
    s.device.name = QStringLiteral("FUZZ");
    s.device.sectorSizeKB = in.u8() % 3;
    s.device.flashSizeKB = in.u8() % 9;
    s.device.chipId = in.u8();
    s.device.interFlashManufId = in.u8();
    s.device.interFlashDevId = in.u8();
    const int files = 1 + in.u8() % 2;
    for (int i = 0; i < files; ++i) {
        // The cast keeps the sign: byte 0xF5 is -11, and -11 % 10 is -1, so starts range from -9
        // to 9.
        const int start = int(int8_t(in.u8())) % 10;
        // The size is a byte times 3, from 0 to 765; a size of 0 still writes an empty file.
        s.job.append(downloadFile(i, in.u8() * 3), start);
    }
    // The start stays below 0x2000 and the length below 0x800; a length of 0 is possible and
    // reaches masterReadRefusal like any other.
    s.readStart = in.u16() % 0x2000;
    s.readLength = in.u16() % 0x800;
    // Everything left is the reply script, shared by both runs.
    const QByteArray script = in.rest();

    // What the windows refuse before a run starts never reaches the engine.
    if (s.operation != 2 && deviceRefusal(s.device))
        return 0;
    if (s.operation == 2 && masterReadRefusal(s.readStart, s.readLength, s.device))
        return 0;

    // The two fills differ, so a byte read beyond what arrived can change the transcript, the log
    // or the requests between the runs.
    checkSameRuns(runOnce(s, script, 0x00), runOnce(s, script, 0xA5));
    return 0;
}
