/*
 * Gives one box step a uniform trail: start and end banners in the log around the exchange, and
 * for each failure a message box through the Prompter plus a log line that names the step.
 */
#pragma once

#include "link/MessageLog.h"

#include "platform/Prompter.h"

#include <QString>

// Banners, error boxes and log lines of one box management step ("Flash Erase" ...).
class BoxStep {
public:
    BoxStep(MessageLog &log, Prompter &prompter, QString caption, const char *name)
        : log_(log), prompter_(prompter), caption_(std::move(caption)), name_(name)
    {
    }

    void start() { log_.print("\r\nSTART(\xE2\x98\x86). <%s> Process\r\n", name_); }
    void end() { log_.print("\r\nEND(\xE2\x98\x86). <%s> Process\r\n\r\n", name_); }

    void writeFailed()
    {
        prompter_.message(QStringLiteral("WriteUSB Error!"), caption_);
        log_.print("WriteUSB Error! <%s>\r\n", name_);
    }
    void readFailed()
    {
        prompter_.message(QStringLiteral("ReadUSB Error!"), caption_);
        log_.print("ReadUSB Error! <%s>\r\n", name_);
    }
    void stateFailed(unsigned status, const QString &boxText = QStringLiteral("State Error!"))
    {
        prompter_.message(boxText, caption_);
        log_.print("State Error! <%s>\r\n", name_);
        // The status goes only to the log, in hex; the operator sees only boxText.
        log_.print("\t rx state = 0x%x\r\n", status);
    }

    MessageLog &log() { return log_; }
    Prompter &prompter() { return prompter_; }
    const QString &caption() const { return caption_; }

private:
    MessageLog &log_;
    Prompter &prompter_;
    QString caption_;
    // Kept as a pointer, not copied, so the text it points to must outlive the step.
    const char *name_;
};
