#pragma once

#include "link/Packets.h"
#include "programming/RunContext.h"

#include <array>
#include <cstdint>
#include <functional>

// One status byte per socket, gathered over the replies of one operation: a socket that
// failed any exchange of it stays failed for it.
using SocketStatus = std::array<uint8_t, kSocketSlots>;

// Read ID: [0] 1 when internal flash ids came, [1..7] chip ids, [8..14] manufacturer ids,
// [15..21] device ids, socket 0 first.
using ChipIdReport = std::array<uint8_t, 22>;

// Seven u32 checksums as sent by Verify End, socket 0 first.
using SocketChecksums = std::array<uint32_t, kSocketSlots>;

// The target chip operations of a run, sent to all sockets at once, and the judgement of
// their per-socket results.
class ChipCommands {
public:
    explicit ChipCommands(RunContext &run) : run_(run) {}

    ExchangeResult queryChipIds(ChipIdReport &report);
    ExchangeResult eraseSector(uint32_t address, SocketStatus &status);
    // Reads `length` bytes of the MASTER chip into `destination`, which holds exactly that many.
    // `progress` gets 0 first, then the percentage at each 25 % threshold.
    ExchangeResult fetchChipData(uint32_t address, uint32_t length, uint8_t *destination, SocketStatus &status,
                                 const std::function<void(int)> &progress);
    ExchangeResult programEnable(SocketStatus &status);
    ExchangeResult autoAddressProgram(uint32_t address, uint8_t firstByte, SocketStatus &status);
    ExchangeResult programData(const uint8_t *bytes, int count, SocketStatus &status);
    ExchangeResult programDisable(SocketStatus &status);
    ExchangeResult verifySetAddress(uint32_t address, uint32_t length, SocketStatus &status);
    ExchangeResult verifyData(const uint8_t *bytes, int count, SocketStatus &status);
    ExchangeResult verifyEnd(SocketChecksums &checksums);
    ExchangeResult commEnd(SocketStatus &status);
    ExchangeResult blankCheck(uint32_t address, uint32_t length, SocketStatus &status);

    // Judges one step socket by socket; false once no socket in use is good.
    bool checkSockets(uint8_t expected, const uint8_t *values, const QString &stepName, bool final);
    bool checkSocketChecksums(const SocketStatus &mismatch, const std::array<QString, kSocketSlots> &checksumTexts,
                              const QString &stepName, bool final);
    // Judges a verified chunk of `count` file bytes: a socket failing it names the chunk's range in
    // its line and the log, and the MASTER keeps the bytes to read its chunk back at the end.
    bool checkVerifiedChunk(const uint8_t *values, const uint8_t *bytes, int count, const QString &stepName,
                            bool final);
    // Read ID against the device; Ok to go on, otherwise the code to end the run with.
    ExchangeResult checkIdentity(uint8_t chipId, uint8_t manufId, uint8_t devId);

    // Closes and reopens the link and confirms that the box runs what the run was started for.
    // False when it can't be opened or asked (told), or runs other firmware (told; the run is
    // refused); the run's ending then counts and records as it must.
    bool openLinkForRun();
    // Why the run ended: message boxes for the link's failures, the log's line, COMM End after a
    // communication error. The exit line follows (exitDownload).
    void reportFailure(ExchangeResult code);
    // The log's account of a stopped run, naming what stopped it.
    void reportStopped();
    // Every run ends here: report, count, close, restore the window.
    void endRun(ExchangeResult code);

private:
    ExchangeResult transact(const CommandPacket &request, ReplyPacket &reply);
    ExchangeResult statusExchange(const CommandPacket &request, SocketStatus &status);
    // False when the reply lacks a status of a socket in use.
    bool gather(const ReplyPacket &reply, SocketStatus &status) const;
    void failRemainingSockets();
    void keepRecord(ExchangeResult code);
    template <class Fails, class Detail>
    bool judge(const QString &stepName, bool final, Fails fails, Detail detail);

    RunContext &run_;
};
