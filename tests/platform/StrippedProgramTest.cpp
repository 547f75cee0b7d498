// The runnable folder as Debian packaging leaves it: Varnel and varnelctl stripped (as dh_strip
// strips executables, and with strip --strip-all) still carry their blocks, so varnelctl finds the
// catalogue in the Varnel beside it and Varnel starts without "FindResource Error!".
#include "platform/ProgramBlocks.h"

#include "tests/equipment/SimulatedBoxEnvironment.h"
#include "tests/support/ProcessSignals.h"
#include "tests/support/TestFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace {
QString dist(const QString &name)
{
    return QDir(qEnvironmentVariable("VARNEL_DIST_DIR")).filePath(name);
}

bool copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator files(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(path));
        if (files.fileInfo().isDir() ? !QDir().mkpath(target) : !QFile::copy(path, target))
            return false;
    }
    return true;
}

bool waitFor(const std::function<bool()> &condition, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

// How a program file is stripped: a name for the test and the command line, the file last.
struct Stripping {
    const char *name;
    QStringList command;
};

class StrippedProgram : public ::testing::TestWithParam<Stripping> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(simulated.isValid());
        ASSERT_TRUE(QDir().mkpath(program({})));
        for (const char *name : {"Varnel", "varnelctl", "libQuellink.so", "quellink-sim.json"})
            ASSERT_TRUE(QFile::copy(dist(name), program(name))) << name;
        ASSERT_TRUE(copyFolder(dist("Device"), program("Device")));
        // An image to select at start-up (besides the samples), which Varnel does only once the
        // catalogue has loaded.
        writeFile(program("Device/ORIOLE.bin"), QByteArray("\x05\x00\x02\x01", 4) + patternBytes(60));
        for (const char *name : {"runtime", "home", "config", "data", "cache"})
            QDir().mkpath(dir.filePath(name));
        QFile::setPermissions(dir.filePath("runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString program(const QString &name) const { return dir.filePath("program/" + name); }

    // Strips a program file of the copy as the parameter's command line does.
    void strip(const QString &name) const
    {
        QStringList command = GetParam().command;
        const QString tool = command.takeFirst();
        QProcess stripping;
        stripping.start(tool, command << program(name));
        ASSERT_TRUE(stripping.waitForFinished(60000));
        ASSERT_EQ(stripping.exitCode(), 0) << stripping.readAllStandardError().toStdString();
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir.filePath("home"));
        env.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("XDG_DATA_HOME", dir.filePath("data"));
        env.insert("XDG_CACHE_HOME", dir.filePath("cache"));
        env.insert("VARNEL_DRIVER", program("libQuellink.so"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    }

    // Starts Varnel offscreen, gives it `ms` to select the image, ends it with SIGTERM (status 0)
    // and tells whether it had selected the image by then: a start-up message box ("FindResource
    // Error!(IDR_DEV_VER)") holds the start-up before the selection until it is dismissed.
    bool varnelSelectsTheImage(int ms)
    {
        QProcess varnel;
        varnel.setProcessEnvironment(environment());
        varnel.setWorkingDirectory(dir.filePath("program"));
        varnel.start(program("Varnel"), {});
        EXPECT_TRUE(varnel.waitForStarted());
        EXPECT_TRUE(waitFor([&] { return catchesSignal(varnel.processId(), SIGTERM); }, 20000));
        const QString log = program("Varnel Log.txt");
        const bool selected = waitFor([&] { return readFile(log).contains(" > Selected!\r\n"); }, ms);
        ::kill(pid_t(varnel.processId()), SIGTERM);
        EXPECT_TRUE(varnel.waitForFinished(20000));
        EXPECT_EQ(varnel.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(varnel.exitCode(), 0) << varnel.readAllStandardError().toStdString();
        return selected;
    }

    QTemporaryDir dir;
    SimulatedBoxEnvironment simulated;
};
} // namespace

TEST_P(StrippedProgram, KeepsItsBlocksAndRuns)
{
    strip("Varnel");
    strip("varnelctl");
    EXPECT_LT(QFileInfo(program("Varnel")).size(), QFileInfo(dist("Varnel")).size());
    for (uint32_t id : {ProgramBlocks::kDevVer, ProgramBlocks::kDevUpdate, ProgramBlocks::kAutoUpdate}) {
        SCOPED_TRACE(id);
        const ProgramBlocks::ReadResult original = ProgramBlocks::read(dist("Varnel"), id);
        ASSERT_EQ(original.error, ProgramBlocks::Error::None);
        const ProgramBlocks::ReadResult stripped = ProgramBlocks::read(program("Varnel"), id);
        ASSERT_EQ(stripped.error, ProgramBlocks::Error::None);
        EXPECT_EQ(stripped.data, original.data);
    }

    // varnelctl reads the catalogue from the stripped Varnel beside it.
    QProcess ctl;
    ctl.setProcessEnvironment(environment());
    ctl.start(program("varnelctl"), {"identify"});
    ASSERT_TRUE(ctl.waitForFinished(60000));
    EXPECT_EQ(ctl.exitCode(), 0) << ctl.readAllStandardError().toStdString();
    EXPECT_EQ(ctl.readAllStandardOutput(), "Box SIM: device 0x0005 ORIOLE-128K, firmware 1.02 (simulated box)\n");

    EXPECT_TRUE(varnelSelectsTheImage(20000)) << readFile(program("Varnel Log.txt")).toStdString();
}

// What the test above looks for does tell: without its block section, Varnel's start-up stops at
// the catalogue's message box and selects nothing until the box is dismissed.
TEST_P(StrippedProgram, WithoutItsBlocksVarnelStopsAtTheCataloguesMessageBox)
{
    strip("Varnel");
    QProcess objcopy;
    objcopy.start(VARNEL_OBJCOPY, {"--remove-section=.varnel.blocks", program("Varnel")});
    ASSERT_TRUE(objcopy.waitForFinished(60000));
    ASSERT_EQ(objcopy.exitCode(), 0);
    ASSERT_EQ(ProgramBlocks::read(program("Varnel"), ProgramBlocks::kDevVer).error, ProgramBlocks::Error::NotFound);
    EXPECT_FALSE(varnelSelectsTheImage(3000));
}

INSTANTIATE_TEST_SUITE_P(
    Strip, StrippedProgram,
    ::testing::Values(Stripping{"AsDhStrip", {VARNEL_STRIP, "--remove-section=.comment", "--remove-section=.note"}},
                      Stripping{"All", {VARNEL_STRIP, "--strip-all"}}),
    [](const ::testing::TestParamInfo<Stripping> &info) { return std::string(info.param.name); });
