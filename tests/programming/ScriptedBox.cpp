// A driver library for tests that need replies no real box sends: each Read hands back the
// next scripted reply, or the standing answer to its opcode, or an all-good status reply; every
// Write is recorded. The question every operation starts with, Get Device Name & Version, takes
// only its standing answer (device 0, version 0.00 unless set), so scripts hold the replies of
// the operation itself.
#include "link/QuellinkApi.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace {
std::mutex mutex;
std::deque<std::vector<unsigned char>> replies;
// Standing answers by opcode, given whenever no scripted reply is queued.
std::vector<std::vector<unsigned char>> answers(256);
std::vector<std::vector<unsigned char>> sent;
bool open = false;
unsigned char lastOpcode = 0;
constexpr unsigned char kGetDeviceNameAndVersion = 0xF0;
} // namespace

extern "C" {
QUELLINK_EXPORT void ScriptedBoxReset()
{
    std::lock_guard lock(mutex);
    replies.clear();
    sent.clear();
    for (auto &answer : answers)
        answer.clear();
}
// From now on, requests of `bytes[0]` are answered with `bytes` when nothing is queued.
QUELLINK_EXPORT void ScriptedBoxAnswer(const unsigned char *bytes, int count)
{
    std::lock_guard lock(mutex);
    answers[bytes[0]].assign(bytes, bytes + count);
}
QUELLINK_EXPORT void ScriptedBoxQueue(const unsigned char *bytes, int count)
{
    std::lock_guard lock(mutex);
    replies.emplace_back(bytes, bytes + count);
}
QUELLINK_EXPORT int ScriptedBoxSentCount()
{
    std::lock_guard lock(mutex);
    return int(sent.size());
}
// Copies request `index` into `out` (64 bytes) and gives its size.
QUELLINK_EXPORT int ScriptedBoxSent(int index, unsigned char *out)
{
    std::lock_guard lock(mutex);
    const auto &packet = sent.at(size_t(index));
    std::memcpy(out, packet.data(), packet.size());
    return int(packet.size());
}

int OpenDevice(int)
{
    open = true;
    return 1;
}
int Write(unsigned char *buffer, int count, unsigned int *transferred, unsigned int)
{
    std::lock_guard lock(mutex);
    if (!open || count < 1)
        return 0;
    sent.emplace_back(buffer, buffer + count);
    lastOpcode = buffer[0];
    *transferred = unsigned(count);
    return 1;
}
int Read(unsigned char *buffer, int capacity, unsigned int *transferred, unsigned int timeoutMs)
{
    std::lock_guard lock(mutex);
    if (!open || timeoutMs < 1000)
        return 0;
    std::vector<unsigned char> reply{lastOpcode, 7, 0, 0, 0, 0, 0, 0, 0};
    // Verify End carries a checksum per socket, not a status.
    if (lastOpcode == 0xA7)
        reply = {0xA7, 28, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (!answers[lastOpcode].empty())
        reply = answers[lastOpcode];
    if (!replies.empty() && lastOpcode != kGetDeviceNameAndVersion) {
        reply = std::move(replies.front());
        replies.pop_front();
    }
    const size_t n = std::min(reply.size(), size_t(capacity));
    std::memcpy(buffer, reply.data(), n);
    *transferred = unsigned(n);
    return 1;
}
void Close()
{
    open = false;
}
}
