#pragma once

#include "box-simulator/DeviceTable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr int kSocketCount = 7;

// What sits in one socket. Ids left unset follow the device the box firmware runs,
// so a scenario of "good chips" stays good whatever firmware is loaded.
struct SocketChip {
    bool present = true;
    std::optional<uint8_t> chipId;
    std::optional<uint8_t> interFlashManufId;
    std::optional<uint8_t> interFlashDevId;
};

struct NandGeometry {
    std::string deviceName = "SIMULATED NAND 32MB";
    uint32_t blockSize = 16384;
    uint32_t totalBlocks = 2048;
    std::vector<uint32_t> badBlocks;
    uint32_t fatStartBlock = 16;
};

enum class SocketOperation { Erase, Program, Verify };

// A socket whose flash refuses one operation at one address.
struct SocketFault {
    int socket = 0;
    SocketOperation operation = SocketOperation::Erase;
    uint32_t address = 0;
};

// A NAND reply of one opcode sent with another echo and/or length byte.
struct NandReplyFault {
    uint8_t opcode = 0;
    std::optional<uint8_t> echo;
    std::optional<uint8_t> length;
};

// Replies to requests of one opcode (any family) cut to `size` bytes, as a box that stops
// sending mid-packet would.
struct ShortReplyFault {
    uint8_t opcode = 0;
    int size = 2;
};

// Exact replies to the next requests of one opcode (any family), one a request in order, in
// place of the box's own answer. Each holds 1 to 64 bytes.
struct ScriptedReplies {
    uint8_t opcode = 0;
    std::vector<std::vector<uint8_t>> replies;
};

struct FaultPlan {
    int failWrite = 0; // n-th Write after OpenDevice fails; 0 = never
    int failRead = 0;  // n-th Read after OpenDevice fails; 0 = never
    bool staleReplyAtOpen = false;
    int unplugAfter = 0; // the box is gone after this many exchanges; 0 = never
    std::vector<SocketFault> socketFaults;
    int readIdLength = 0; // forced Read ID reply size; 0 = the device's own
    std::vector<NandReplyFault> nandReplies;
    std::vector<ShortReplyFault> shortReplies;
    std::vector<ScriptedReplies> scriptedReplies;
};

// The firmware a new box (no state yet) starts with: header, then a deterministic body.
struct InitialFirmware {
    uint16_t device = 0x0005;
    uint16_t version = 0x0102;
    uint32_t size = 4096;
};

struct Scenario {
    // The serials of the boxes the library plays, in order; empty: one box, as before boxes had
    // serials. Each is a plain name (isPlainSerial), so it can name a folder and a file.
    QStringList boxes;
    DeviceTable devices = defaultDeviceTable();
    InitialFirmware firmware;
    uint32_t boxFlashSizeKB = 1024;
    uint16_t boxFlashId = 0x2641;
    std::array<SocketChip, kSocketCount> sockets{};
    NandGeometry nand;
    unsigned latencyUs = 0;
    bool realTimeouts = false;
    FaultPlan faults;
};

struct ScenarioLoad {
    Scenario scenario;
    QString error; // empty when the text was a scenario
};

// 1 to 63 letters, digits, '.', '_' or '-', not starting with '.': a name that fits a listed box's
// serial field and, as a folder or file name, stays where it is put.
bool isPlainSerial(const QString &serial);

// Reads a scenario; fields that are missing keep their built-in defaults.
// Text that isn't a JSON object gives the defaults and says why.
ScenarioLoad parseScenario(const QByteArray &json);
