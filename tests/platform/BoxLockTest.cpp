#include "platform/BoxLock.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {
QString inUseByThisProgram()
{
    return QStringLiteral("the box is in use by %1 (process %2)")
        .arg(QCoreApplication::applicationName())
        .arg(QCoreApplication::applicationPid());
}

QByteArray holderTextOfThisProgram()
{
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' + QCoreApplication::applicationName().toUtf8()
           + '\n';
}
} // namespace

// Two BoxLocks of one folder stand for two programs: the kernel lock is taken per open file, so
// they keep each other out as two processes do.

// The kernel lets go of the lock when its holder dies, wherever it was in taking it; all a kill
// leaves is the file's text, and no text keeps the next program out.
TEST(BoxLock, WhateverTextADeadHolderLeftTheNextProgramTakesTheBox)
{
    const struct {
        const char *state;
        std::optional<QByteArray> text;
    } cases[] = {
        {"no file yet", std::nullopt},
        {"killed before naming itself", QByteArray()},
        {"killed while naming itself", QByteArray("31")},
        {"killed before its name's end", QByteArray("3127\nvarnel")},
        {"garbage", QByteArray("\x00\xff\x13\n\n\x7f", 6)},
        {"another host's lock of an older Varnel", QByteArray("3127\nVarnel\nline-pc-7\n")},
        {"a dead holder", QByteArray("999999999\nvarnelctl\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        QTemporaryDir dir;
        BoxLock lock(dir.path());
        if (c.text)
            writeFile(lock.fileName(), *c.text);

        if (!lock.tryAcquire()) {
            ADD_FAILURE() << "refused: " << lock.refusal().toStdString();
            continue;
        }
        EXPECT_EQ(readFile(lock.fileName()), holderTextOfThisProgram());
        BoxLock another(dir.path());
        EXPECT_FALSE(another.tryAcquire());
        EXPECT_EQ(another.refusal(), inUseByThisProgram());

        lock.release();
        EXPECT_EQ(readFile(lock.fileName()), QByteArray()) << "a free box names nobody";
        EXPECT_TRUE(another.tryAcquire()) << another.refusal().toStdString();
    }
}

// A live holder whose text can't be read still holds the box; the refusal says so without a name.
TEST(BoxLock, AHolderWhoseTextCantBeReadIsAnotherProgram)
{
    QTemporaryDir dir;
    BoxLock holder(dir.path());
    ASSERT_TRUE(holder.tryAcquire());
    for (const QByteArray &text : {QByteArray(), QByteArray("3127\n"), QByteArray("3127\nVar\x01nel\n"),
                                   QByteArray("-4\nvarnelctl\n"), QByteArray(400, 'x')}) {
        SCOPED_TRACE(text.toStdString());
        writeFile(holder.fileName(), text);
        BoxLock another(dir.path());
        EXPECT_FALSE(another.tryAcquire());
        EXPECT_EQ(another.refusal(), "the box is in use by another program");
    }
}

// The holders in one program (an operation, the open link) share its hold: the box is let go of
// with the last of them, and only then.
TEST(BoxLock, HoldersInOneProgramShareTheLock)
{
    QTemporaryDir dir;
    BoxLock lock(dir.path());
    BoxLock another(dir.path());
    ASSERT_TRUE(lock.tryAcquire());
    ASSERT_TRUE(lock.tryAcquire());
    lock.release();
    EXPECT_TRUE(lock.isHeld());
    EXPECT_FALSE(another.tryAcquire());
    lock.release();
    EXPECT_FALSE(lock.isHeld());
    EXPECT_TRUE(another.tryAcquire());
    lock.release();
    EXPECT_FALSE(lock.isHeld()) << "a release without a hold changes nothing";
    EXPECT_FALSE(lock.tryAcquire());
}

// A folder that isn't there is no lock at all: the refusal names the file and why.
TEST(BoxLock, ALockThatCantBeMadeNamesItsFile)
{
    QTemporaryDir dir;
    BoxLock lock(dir.filePath("missing"));
    EXPECT_FALSE(lock.tryAcquire());
    EXPECT_EQ(lock.refusal(),
              QStringLiteral("the box can't be locked: %1: No such file or directory").arg(lock.fileName()));
}
