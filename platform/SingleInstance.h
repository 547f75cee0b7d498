#pragma once

#include "platform/RuntimeFolder.h"

#include <QObject>

#include <memory>

class QLocalServer;

// One running instance per base name: a kernel lock on a file in the runtime folder plus a local
// socket. The kernel lets go of the lock when its holder ends, however it ends, so a killed
// instance never keeps the next one from starting. A second instance tells the first which
// caption it looks for and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        First, // this process is the first; it now listens for later instances
        Taken, // another instance holds the lock
        Failed // the lock can't be made at all; failureText() says why
    };

    // The lock and the socket live in `folder`: the runtime folder, or the temporary one.
    explicit SingleInstance(QString baseName, QString folder = runtimeFolder(), QObject *parent = nullptr);
    ~SingleInstance() override;

    Claim claim();
    QString failureText() const;

    // Sent by a later instance: alert the window whose caption is `caption`, if there is one.
    void notifyFirst() const;

signals:
    void alertRequested(const QString &caption);

private:
    QString serverName() const;

    QString baseName_;
    QString folder_;
    QString lockPath_;
    int lockFd_ = -1;
    // Qt Network stays inside this library.
    std::unique_ptr<QLocalServer> server_;
};
