/*
 * Makes the process the only instance for its base name by holding an exclusive flock on a lock
 * file for the object's whole life. The holder also listens on a local socket in the same folder.
 * A later instance, finding the lock taken, can call notifyFirst to send its base name over that
 * socket, and the first instance turns the message into alertRequested.
 */
#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

SingleInstance::SingleInstance(QString baseName, QString folder, QObject *parent)
    : QObject(parent), baseName_(std::move(baseName)), folder_(std::move(folder)),
      server_(std::make_unique<QLocalServer>())
{
}

QString SingleInstance::serverName() const
{
    // The server name is a full path in the chosen folder, so the socket lives next to the lock
    // file.
    return QDir(folder_).filePath(baseName_ + QStringLiteral(".instance"));
}

SingleInstance::~SingleInstance()
{
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

SingleInstance::Claim SingleInstance::claim()
{
    lockPath_ = QDir(folder_).filePath(baseName_ + QStringLiteral(".lock"));
    // O_NOFOLLOW refuses a symbolic link at the lock path, O_CLOEXEC keeps the descriptor out of
    // programs started by exec, and 0600 gives access to this user only.
    lockFd_ = ::open(QFile::encodeName(lockPath_).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lockFd_ < 0)
        return Claim::Failed;
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting; that case is
    // Taken, and every other error is Failed.
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        // errno is read before close, which could overwrite it.
        const bool taken = errno == EWOULDBLOCK;
        ::close(lockFd_);
        lockFd_ = -1;
        return taken ? Claim::Taken : Claim::Failed;
    }
    // Only the lock holder gets here, so a socket left behind by a killed instance can be removed
    // before listening.
    QLocalServer::removeServer(serverName());
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // The whole message read is emitted as the caption, and then the socket is closed;
                // the disconnected connection frees it.
                emit alertRequested(QString::fromUtf8(socket->readAll()));
                socket->disconnectFromServer();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    server_->listen(serverName());
    return Claim::First;
}

QString SingleInstance::failureText() const
{
    return QStringLiteral("%1 can't start: its single-instance lock can't be created.\r\n\r\n%2\r\n\r\n"
                          "Check that the runtime folder (XDG_RUNTIME_DIR) or the temporary folder (TMPDIR) "
                          "exists and can be written.")
        .arg(baseName_, QDir::toNativeSeparators(lockPath_));
}

void SingleInstance::notifyFirst() const
{
    QLocalSocket socket;
    socket.connectToServer(serverName());
    // If the first instance does not answer within a second, nothing is sent; the write waits at
    // most another second.
    if (!socket.waitForConnected(1000))
        return;
    socket.write(baseName_.toUtf8());
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
}
