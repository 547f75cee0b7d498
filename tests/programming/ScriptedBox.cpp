// A driver library for tests that need replies no real box sends: each Read hands back the
// next scripted reply, or an all-good status reply; every Write is recorded.
#include "QuellinkApi.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace {
std::mutex mutex;
std::deque<std::vector<unsigned char>> replies;
std::vector<std::vector<unsigned char>> sent;
bool open = false;
unsigned char lastOpcode = 0;
} // namespace

extern "C" {
QUELLINK_EXPORT void ScriptedBoxReset()
{
    std::lock_guard lock(mutex);
    replies.clear();
    sent.clear();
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
    if (!replies.empty()) {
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
