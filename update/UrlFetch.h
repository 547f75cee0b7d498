/*
 * Declares a QObject that fetches one URL into memory under a deadline and a byte cap. start()
 * begins the fetch and finished() is emitted when it ends; result(), data() and errorText() are
 * read after that. result() stays Running until then, which is what isFinished() tests.
 */
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// Fetches one http, https or file URL into memory, bounded in time and in size.
class UrlFetch : public QObject {
    Q_OBJECT
public:
    enum class Result { Running, Ok, Failed, TimedOut, TooLarge, Cancelled };

    explicit UrlFetch(QObject *parent = nullptr);
    ~UrlFetch() override;

    void start(const QUrl &url, std::chrono::milliseconds deadline, qint64 maxBytes);
    void cancel();

    Result result() const { return result_; }
    bool isFinished() const { return result_ != Result::Running; }
    const QByteArray &data() const { return data_; }
    QString errorText() const { return errorText_; }

signals:
    void finished();

private:
    void onReadyRead();
    void finish(Result result, const QString &why = {});

    // Qt Network stays inside this library.
    std::unique_ptr<QNetworkAccessManager> manager_;
    // The QPointer reads as null once the reply object is destroyed, so a dangling reply is never
    // dereferenced.
    QPointer<QNetworkReply> reply_;
    QTimer deadline_;
    QByteArray data_;
    qint64 maxBytes_ = 0;
    Result result_ = Result::Running;
    QString errorText_;
};
