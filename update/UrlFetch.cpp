/*
 * Fetches one URL at a time through its own QNetworkAccessManager. start resets all state, then
 * reply signals feed onReadyRead and a finish handler while a single-shot deadline runs. The
 * timeout, cancel, the size limit and the reply's end all lead to finish. finish records the
 * result, drops the data unless the result is Ok, detaches and aborts the reply, and emits
 * finished.
 */
#include "update/UrlFetch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

UrlFetch::UrlFetch(QObject *parent) : QObject(parent), manager_(std::make_unique<QNetworkAccessManager>())
{
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this,
            [this] { finish(Result::TimedOut, tr("The server did not answer in time.")); });
}

UrlFetch::~UrlFetch()
{
    if (reply_) {
        // Disconnecting first keeps signals raised by abort from calling back into an object being
        // destroyed.
        reply_->disconnect(this);
        reply_->abort();
    }
}

void UrlFetch::start(const QUrl &url, std::chrono::milliseconds deadline, qint64 maxBytes)
{
    maxBytes_ = maxBytes;
    data_.clear();
    result_ = Result::Running;
    errorText_.clear();
    QNetworkRequest request(url);
    // Never follow a redirect from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    reply_ = manager_->get(request);
    connect(reply_, &QNetworkReply::readyRead, this, &UrlFetch::onReadyRead);
    connect(reply_, &QNetworkReply::finished, this, [this] {
        // A null reply or a set result means the timeout, cancel or the size limit already ended
        // the fetch.
        if (!reply_ || isFinished())
            return;
        // Remaining bytes are drained here so that the last chunk is also held to the limit.
        onReadyRead();
        if (isFinished())
            return;
        if (reply_->error() != QNetworkReply::NoError)
            finish(Result::Failed, reply_->errorString());
        else
            finish(Result::Ok);
    });
    deadline_.start(deadline);
}

void UrlFetch::cancel()
{
    if (!isFinished())
        finish(Result::Cancelled, tr("Cancelled."));
}

void UrlFetch::onReadyRead()
{
    if (!reply_ || isFinished())
        return;
    // Read no more than the limit allows, whatever the server announces, and no more than has
    // arrived: a read of the whole allowance would set that much memory aside every time.
    const qint64 room = maxBytes_ - data_.size();
    // Reading one byte past the room is how overflow is caught: with a limit of 10 and 8 bytes
    // held, up to 3 are read, and 11 exceeds 10, giving TooLarge.
    data_ += reply_->read(std::min(room + 1, reply_->bytesAvailable()));
    if (data_.size() > maxBytes_) {
        data_.clear();
        finish(Result::TooLarge, tr("The answer is larger than %1 bytes.").arg(maxBytes_));
    }
}

void UrlFetch::finish(Result result, const QString &why)
{
    deadline_.stop();
    result_ = result;
    errorText_ = why;
    if (result != Result::Ok)
        data_.clear();
    if (reply_) {
        QNetworkReply *reply = reply_;
        // The member is cleared before abort, so the finished handler sees no reply and returns if
        // abort triggers it.
        reply_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        // deleteLater is used because finish may be running inside one of the reply's own signals.
        reply->deleteLater();
    }
    emit finished();
}
