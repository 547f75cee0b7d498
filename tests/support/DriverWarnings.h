/*
 * Sends every Qt message into one shared list while an instance lives; the destructor puts back
 * the handler that was installed before.
 */
#pragma once

#include <QStringList>
#include <QtGlobal>

// The driver's warnings, which would reach stderr, while one lives.
class DriverWarnings {
public:
    DriverWarnings() : previous_(qInstallMessageHandler(&DriverWarnings::keep)) { said().clear(); }
    ~DriverWarnings() { qInstallMessageHandler(previous_); }
    DriverWarnings(const DriverWarnings &) = delete;
    DriverWarnings &operator=(const DriverWarnings &) = delete;
    static QStringList &said()
    {
        // A static list, because `keep` is installed as a plain function pointer and has no
        // instance to reach.
        static QStringList lines;
        return lines;
    }

private:
    static void keep(QtMsgType, const QMessageLogContext &, const QString &text) { said() << text; }
    QtMessageHandler previous_;
};
