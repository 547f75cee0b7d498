#include "tests/varnelctl/CtlFixture.h"

#include <QJsonArray>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr char kOutputLost[] = "varnelctl: standard output couldn't be written: the result is missing.";
constexpr char kErrorLost[] = "varnelctl: standard error couldn't be written: progress and messages are missing.";

bool isFifo(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}
} // namespace

// Where varnelctl's output goes when nobody takes it: a full disk, a reader that went away.
class VarnelctlOutputs : public CtlFixture {
protected:
    // A program run of a few hundred exchanges, with progress lines on standard error.
    QStringList programRun() { return {"program", "--verify", "--json", file("fw.bin", 3000)}; }

    // The run's last record was kept whole, and the box was told the run was over and closed.
    void expectRunEndedProperly(qsizetype requestsBefore) const
    {
        ASSERT_FALSE(records().isEmpty());
        EXPECT_EQ(records().last()["operation"].toString(), "Program");
        EXPECT_EQ(records().last()["ending"].toString(), "finished");
        EXPECT_TRUE(simulated.requests().mid(requestsBefore).contains("a8 00")) << "COMM End";
        EXPECT_EQ(simulated.traceLines().value(simulated.traceLines().size() - 1), "CLOSE");
    }
};

TEST_F(VarnelctlOutputs, AResultThatCantBeWrittenEndsAGoodRunWithFiveAndKeepsAnyOtherStatus)
{
    const struct {
        const char *what;
        QStringList arguments;
        int status;
        bool logged; // a command that opened the log tells it there too
    } cases[] = {
        {"a good run", programRun(), 6, true},
        {"a failed verify", {"verify", file("other.bin", QByteArray(3000, '\x11'))}, 1, true},
        {"the help", {"--help"}, 6, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const qsizetype before = simulated.requests().size();
        QFile::remove(ctlPath() + " Log.txt");
        QProcess process;
        process.setStandardOutputFile("/dev/full");
        start(process, c.arguments);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.status);
        const QByteArray err = process.readAllStandardError();
        EXPECT_TRUE(err.endsWith(QByteArray(kOutputLost) + "\n")) << err.toStdString();
        EXPECT_EQ(log().contains(QByteArray(kOutputLost) + "\r\n"), c.logged);
        if (c.status == 6 && c.logged)
            expectRunEndedProperly(before);
    }
}

// `varnelctl program ... 2>&1 | head -1`: the reader is gone before the run ends, here before it
// starts, so the first progress line already meets a closed pipe.
TEST_F(VarnelctlOutputs, AClosedPipeNeverCutsTheRun)
{
    const struct {
        const char *what;
        bool outputToo;
    } cases[] = {{"standard error", false}, {"standard output and error", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        int pipeEnds[2];
        ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
        ::close(pipeEnds[0]);
        const int writeEnd = pipeEnds[1];
        const bool outputToo = c.outputToo;
        const qsizetype before = simulated.requests().size();
        QProcess process;
        // As a shell starts it: SIGPIPE ends a process unless it sees to it.
        process.setChildProcessModifier([writeEnd, outputToo] {
            ::signal(SIGPIPE, SIG_DFL);
            ::dup2(writeEnd, STDERR_FILENO);
            if (outputToo)
                ::dup2(writeEnd, STDOUT_FILENO);
        });
        start(process, programRun());
        const bool started = process.waitForStarted();
        ::close(writeEnd);
        ASSERT_TRUE(started);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 6);
        expectRunEndedProperly(before);
        EXPECT_TRUE(log().contains(QByteArray(kErrorLost) + "\r\n"));
        EXPECT_EQ(log().contains(QByteArray(kOutputLost) + "\r\n"), c.outputToo);
        if (!c.outputToo) {
            const QJsonObject result = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
            EXPECT_EQ(result["result"].toString(), "output-failed");
            EXPECT_EQ(result["exitCode"].toInt(), 6);
            EXPECT_EQ(result["ending"].toString(), "finished");
            EXPECT_TRUE(result["messages"].toArray().contains(
                QJsonObject{{"text", QString(kErrorLost)}, {"english", QString(kErrorLost)}}));
        }
    }
}

// A FIFO or a device given as -o is never replaced by a regular file, and a folder is refused
// before the chip is read, not after.
TEST_F(VarnelctlOutputs, AnOutputThatIsNoRegularFileIsRefusedBeforeTheBoxIsTouched)
{
    const QString fifo = dir.filePath("pipe.bin");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath("folder.bin");
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        QString target;
        const char *what;
    } targets[] = {{fifo, "a named pipe (FIFO)"}, {folder, "a folder"}};
    for (const auto &t : targets) {
        for (const QStringList &command :
             {QStringList{"read-master", "--address", "0", "--length", "16"}, QStringList{"nand", "read", "0", "1"}}) {
            SCOPED_TRACE((command.join(' ') + " -o " + t.target).toStdString());
            const Ended ended = run(command + QStringList{"-o", t.target});
            EXPECT_EQ(ended.exitCode, 2);
            EXPECT_TRUE(ended.err.contains(
                QStringLiteral("'%1' is %2, not a regular file, and is left as it is.").arg(t.target, t.what).toUtf8()))
                << ended.err.toStdString();
        }
    }
    EXPECT_TRUE(isFifo(fifo));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(simulated.requests().isEmpty());
}
