#include "SingleInstance.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {
QString runtimeFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QDir().mkpath(folder);
    return folder;
}

QString serverName(const QString &baseName)
{
    return QDir(runtimeFolder()).filePath(baseName + QStringLiteral(".instance"));
}
} // namespace

SingleInstance::SingleInstance(QString baseName, QObject *parent)
    : QObject(parent), baseName_(std::move(baseName))
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim()
{
    lock_ = std::make_unique<QLockFile>(QDir(runtimeFolder()).filePath(baseName_ + QStringLiteral(".lock")));
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0))
        return false;
    QLocalServer::removeServer(serverName(baseName_));
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                emit alertRequested(QString::fromUtf8(socket->readAll()));
                socket->disconnectFromServer();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    server_.listen(serverName(baseName_));
    return true;
}

void SingleInstance::notifyFirst() const
{
    QLocalSocket socket;
    socket.connectToServer(serverName(baseName_));
    if (!socket.waitForConnected(1000))
        return;
    socket.write(baseName_.toUtf8());
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
}
