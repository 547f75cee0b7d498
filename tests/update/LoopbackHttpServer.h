/*
 * Serves HTTP on a free loopback port for one test. Data from each accepted socket is gathered
 * until a blank line ends the headers. It is then answered once, with the body set for the path or
 * with 404, and the socket is closed.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// A tiny HTTP/1.1 responder on 127.0.0.1 for one test: serves the bodies a test sets by path,
// 404 for anything else, or, when silent, accepts and never answers.
class LoopbackHttpServer : public QTcpServer {
public:
    LoopbackHttpServer()
    {
        // Port 0 lets the system pick a free port; url() reads it back through serverPort.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path));
    }

    QHash<QByteArray, QByteArray> bodies; // by request path
    bool silent = false;

private:
    void answer(QTcpSocket *socket)
    {
        QByteArray &request = pending_[socket];
        request += socket->readAll();
        // Until the headers are complete, or for as long as silent is set, the data stays in
        // pending_ and nothing is written.
        if (!request.contains("\r\n\r\n") || silent)
            return;
        // The path is the second space-separated word of the request line: "GET /update.xml
        // HTTP/1.1" gives "/update.xml".
        const QByteArray path = request.split(' ').value(1);
        pending_.remove(socket);
        const auto body = bodies.constFind(path);
        const QByteArray status = body == bodies.cend() ? "404 Not Found" : "200 OK";
        const QByteArray content = body == bodies.cend() ? QByteArray() : *body;
        socket->write("HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(content.size())
                      + "\r\nConnection: close\r\n\r\n" + content);
        socket->disconnectFromHost();
    }

    QHash<QTcpSocket *, QByteArray> pending_;
};
