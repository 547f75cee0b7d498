#pragma once

#include "link/BoxStep.h"
#include "link/Exchange.h"
#include "shell/LoaderDisplay.h"

#include <QByteArray>

#include <stop_token>

// Writes a device firmware image into the box's own flash and reads it back.
// The box is open when load() starts; it is closed at either end.
class FirmwareLoader {
public:
    static constexpr int kEraseUnit = 0x20000;
    static constexpr int kWritePiece = 32;
    static constexpr int kVerifyPiece = 62;

    FirmwareLoader(const Exchange &exchange, Prompter &prompter, QString caption, LoaderDisplay &display)
        : exchange_(exchange), prompter_(prompter), caption_(std::move(caption)), display_(display)
    {
    }

    // True at the success end. A stop request ends the loading before its next exchange.
    bool load(const QByteArray &image, std::stop_token stop = {});

private:
    bool updateStart();
    bool flashIdRead();
    bool flashErase(int size);
    bool flashWrite(const QByteArray &image, const std::stop_token &stop);
    bool flashVerify(const QByteArray &image, const std::stop_token &stop);
    // A reply of fewer than `needed` bytes fails like a read that brought nothing.
    bool exchangeStep(BoxStep &step, const CommandPacket &request, ReplyPacket &reply, int needed);
    BoxStep step(const char *name) { return BoxStep(exchange_.log(), prompter_, caption_, name); }

    const Exchange &exchange_;
    Prompter &prompter_;
    QString caption_;
    LoaderDisplay &display_;
};
