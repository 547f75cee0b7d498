// A job is one run whichever front end runs it: Varnel's locked download window sends the box
// what varnelctl run sends.
#include "tests/programming/JobWindowRun.h"

#include "jobs/JobFile.h"
#include "jobs/JobMaking.h"
#include "tests/support/Oriole128k.h"
#include "tests/support/RecordFiles.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {
// A job for the box's own ORIOLE-128K 1.02: a binary at sector 2 and a HEX file at 0x100,
// erased, programmed, verified and their checksums compared.
QString writeJobIn(const QTemporaryDir &folder)
{
    const char header[] = {0x05, 0x00, 0x02, 0x01};
    writeFile(folder.filePath("fw/oriole.bin"), QByteArray(header, 4) + patternBytes(4092));
    writeFile(folder.filePath("app.bin"), patternBytes(3000));
    writeFile(folder.filePath("boot.hex"), recordfiles::hexFile(0x100, patternBytes(200)));
    JobRequest request{folder.filePath("line.job"),
                       QStringLiteral("Line C"),
                       folder.filePath("fw/oriole.bin"),
                       {{folder.filePath("app.bin"), 2}, {folder.filePath("boot.hex"), std::nullopt}},
                       RunOptions{0, 1, 1, 1, 0},
                       true};
    const auto made = makeJob(request);
    EXPECT_TRUE(std::holds_alternative<Job>(made));
    EXPECT_EQ(writeJob(request.jobPath, std::get<Job>(made)), std::nullopt);
    return request.jobPath;
}

QString dist(const QString &name)
{
    return QDir(qEnvironmentVariable("VARNEL_DIST_DIR")).filePath(name);
}
} // namespace

TEST(JobWindowAndCtl, TheWindowsJobRunSendsWhatVarnelctlRunSends)
{
    QTemporaryDir folder;
    const QString job = writeJobIn(folder);

    QStringList window;
    {
        SimulatedSession simulated(R"({"latencyUs": 0})");
        ASSERT_TRUE(simulated.ready);
        simulated.device = oriole128k();
        ASSERT_NE(runJobInWindow(simulated, job), nullptr);
        window = simulated.box.requests();
    }

    SimulatedBoxEnvironment box(R"({"latencyUs": 0})");
    QTemporaryDir ctl;
    QDir().mkpath(ctl.filePath("program"));
    ASSERT_TRUE(QFile::copy(dist("varnelctl"), ctl.filePath("program/varnelctl")));
    ASSERT_TRUE(QFile::copy(dist("Varnel"), ctl.filePath("program/Varnel")));
    QDir().mkpath(ctl.filePath("runtime"));
    QFile::setPermissions(ctl.filePath("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VARNEL_DRIVER", dist("libQuellink.so"));
    env.insert("XDG_RUNTIME_DIR", ctl.filePath("runtime"));
    env.insert("XDG_DATA_HOME", ctl.filePath("data"));
    env.insert("XDG_CONFIG_HOME", ctl.filePath("config"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(ctl.filePath("program/varnelctl"), {"run", job, "--quiet"});
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    // varnelctl asks the box what it runs first, as RUN did before the window opened.
    const QStringList requests = box.requests();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.first(), "f0 00");
    EXPECT_EQ(requests.mid(1), window);
    EXPECT_GT(window.size(), 20);
}
