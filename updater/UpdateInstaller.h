#pragma once

#include "update/UpdateDescription.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>

class UrlFetch;

// Fetches the update description and every file it names, checks each file against its
// `sha256`, and only when all of them match installs them into the program folder, each by an
// atomic rename, with the description itself written last as "update.xml".
class UpdateInstaller : public QObject {
    Q_OBJECT
public:
    struct Limits {
        std::chrono::milliseconds descriptionDeadline = std::chrono::seconds(15);
        std::chrono::milliseconds fileDeadline = std::chrono::minutes(10);
        qint64 maxDescriptionBytes = 4 * 1024 * 1024;
        qint64 maxFileBytes = 512 * 1024 * 1024;
    };

    UpdateInstaller(QString programFolder, Limits limits, QObject *parent = nullptr);

    void start(const QUrl &location);

signals:
    void progress(const QString &text, int done, int total);
    void failed(const QString &why);
    void installed();

private:
    struct Download {
        QString path; // relative to the program folder
        QByteArray sha256;
        bool executable = false;
        QByteArray data;
    };

    void startFetch(const QUrl &url, std::chrono::milliseconds deadline, qint64 maxBytes,
                    void (UpdateInstaller::*onFinished)());
    void onDescription();
    void fetchNext();
    void onFile();
    void install();

    QString programFolder_;
    Limits limits_;
    QUrl location_;
    UrlFetch *fetch_ = nullptr;
    QByteArray descriptionBytes_;
    QList<Download> downloads_;
    int next_ = 0;
};
