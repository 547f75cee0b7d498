#include "tests/varnelctl/CtlFixture.h"

#include <sys/stat.h>

namespace {
bool isFifo(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}
} // namespace

using VarnelctlOutputs = CtlFixture;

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
