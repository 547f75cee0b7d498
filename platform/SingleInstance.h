#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <memory>

// One running instance per base name: a lock file in the runtime folder plus a local socket.
// A second instance tells the first which caption it looks for and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString baseName, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first; it then listens for later instances.
    bool claim();
    // Sent by a later instance: alert the window whose caption is `caption`, if there is one.
    void notifyFirst() const;

signals:
    void alertRequested(const QString &caption);

private:
    QString baseName_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
};
