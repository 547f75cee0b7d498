#include "link/QuellinkApi.h"
#include "box-simulator/SimulatedBox.h"

#include <mutex>

// The driver's four entry points. Calls may come from different threads; the lock keeps
// the box consistent even if two ever overlap.
namespace {
std::mutex boxLock;

SimulatedBox &box()
{
    static SimulatedBox instance;
    return instance;
}
} // namespace

extern "C" {

QUELLINK_EXPORT int OpenDevice(int selector)
{
    std::lock_guard lock(boxLock);
    return box().open(selector);
}

QUELLINK_EXPORT int Write(unsigned char *buffer, int count, unsigned int *transferred, unsigned int)
{
    std::lock_guard lock(boxLock);
    return box().write(buffer, count, transferred);
}

QUELLINK_EXPORT int Read(unsigned char *buffer, int capacity, unsigned int *transferred, unsigned int timeoutMs)
{
    std::lock_guard lock(boxLock);
    return box().read(buffer, capacity, transferred, timeoutMs);
}

QUELLINK_EXPORT void Close(void)
{
    std::lock_guard lock(boxLock);
    box().close();
}
}
