/*
 * Answers the driver library's calls from a fuzz script held in file-level state, which load
 * resets before each run. Write records each request, led by its clamped size byte, for requests
 * to return, and keeps its first byte as the opcode Read may echo. Read takes a control byte and
 * its payload from the script and fills the rest of the buffer with the fill byte.
 */
#include "tests/fuzz/ReplyBox.h"

#include "link/QuellinkApi.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint8_t kFailRead = 0xFF;
constexpr uint8_t kFailWrite = 0xFE;
constexpr uint8_t kGetDeviceNameAndVersion = 0xF0;

QByteArray script;
qsizetype at = 0;
uint8_t fill = 0;
bool identityAnswered = false;
uint8_t lastOpcode = 0;
QByteArray written;
} // namespace

namespace replybox {
void load(const QByteArray &bytes, uint8_t fillByte, bool answerIdentity)
{
    script = bytes;
    at = 0;
    fill = fillByte;
    identityAnswered = answerIdentity;
    lastOpcode = 0;
    written.clear();
}

QByteArray requests()
{
    return written;
}
} // namespace replybox

extern "C" {
int OpenDevice(int)
{
    return 1;
}

int Write(unsigned char *buffer, int count, unsigned int *transferred, unsigned int)
{
    // The 0xFE byte is taken only when it is next in the script, so a Write consumes no other
    // byte.
    if (at < script.size() && uint8_t(script[at]) == kFailWrite) {
        ++at;
        return 0;
    }
    count = std::clamp(count, 0, quellink::kPacketSize);
    written.append(char(count));
    written.append(reinterpret_cast<const char *>(buffer), count);
    lastOpcode = count > 0 ? buffer[0] : 0;
    *transferred = unsigned(count);
    return 1;
}

int Read(unsigned char *buffer, int capacity, unsigned int *transferred, unsigned int)
{
    // The identity reply takes nothing from the script, so it answers every time it is asked.
    if (identityAnswered && lastOpcode == kGetDeviceNameAndVersion && capacity >= 9) {
        const unsigned char identity[9] = {kGetDeviceNameAndVersion, 7};
        std::memcpy(buffer, identity, sizeof identity);
        std::memset(buffer + sizeof identity, fill, size_t(capacity) - sizeof identity);
        *transferred = sizeof identity;
        return 1;
    }
    if (at >= script.size())
        return 0;
    const uint8_t control = uint8_t(script[at++]);
    if (control == kFailRead)
        return 0;
    // Example: control 0x85 and a 64-byte buffer give wanted 5, the last opcode and then up to
    // four script bytes; with two script bytes left, 3 bytes are transferred and 61 are filled.
    const int wanted = std::min({int(control & 0x7F), quellink::kPacketSize, capacity});
    int n = 0;
    if ((control & 0x80) && wanted > 0)
        buffer[n++] = lastOpcode;
    while (n < wanted && at < script.size())
        buffer[n++] = uint8_t(script[at++]);
    if (capacity > n)
        std::memset(buffer + n, fill, size_t(capacity - n));
    *transferred = unsigned(n);
    return 1;
}

void Close() {}
}
