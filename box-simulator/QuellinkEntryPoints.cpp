/*
 * Exposes the driver's C entry points over one shared SimulatedBoxes, created on first use. Every
 * entry point except Simulated holds the same mutex, so box state changes one call at a time.
 */
#include "link/QuellinkApi.h"
#include "box-simulator/SimulatedBoxes.h"

#include <mutex>

// The driver's entry points. Calls may come from different threads; the lock keeps the boxes
// consistent even if two ever overlap.
namespace {
std::mutex boxLock;

SimulatedBoxes &boxes()
{
    // A function-local static is built on its first call, and C++ makes that first build
    // thread-safe.
    static SimulatedBoxes instance;
    return instance;
}
} // namespace

extern "C" {

QUELLINK_EXPORT int OpenDevice(int selector)
{
    std::lock_guard lock(boxLock);
    return boxes().open(selector);
}

QUELLINK_EXPORT int Write(unsigned char *buffer, int count, unsigned int *transferred, unsigned int)
{
    std::lock_guard lock(boxLock);
    return boxes().write(buffer, count, transferred);
}

QUELLINK_EXPORT int Read(unsigned char *buffer, int capacity, unsigned int *transferred, unsigned int timeoutMs)
{
    std::lock_guard lock(boxLock);
    return boxes().read(buffer, capacity, transferred, timeoutMs);
}

QUELLINK_EXPORT void Close(void)
{
    std::lock_guard lock(boxLock);
    boxes().close();
}

QUELLINK_EXPORT int ListBoxes(QuellinkBox *list, int capacity)
{
    std::lock_guard lock(boxLock);
    return fillBoxList(boxes().list(), list, capacity);
}

QUELLINK_EXPORT int OpenBox(int selector, const char *serial)
{
    std::lock_guard lock(boxLock);
    return boxes().open(selector, serialAsked(serial));
}

QUELLINK_EXPORT int Simulated(void)
{
    // Touches no box state, so it takes no lock; the answer is always 1.
    return 1;
}
}
