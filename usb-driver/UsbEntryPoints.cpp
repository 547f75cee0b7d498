#include "link/QuellinkApi.h"
#include "usb-driver/UsbBox.h"

#include <mutex>

// The driver's entry points. The box is opened on one thread and used from another; the lock
// keeps two calls from ever overlapping on the handle.
namespace {
std::mutex boxLock;

UsbBox &box()
{
    static UsbBox instance;
    return instance;
}
} // namespace

extern "C" {

QUELLINK_EXPORT int OpenDevice(int selector)
{
    std::lock_guard lock(boxLock);
    return box().open(selector);
}

QUELLINK_EXPORT int Write(unsigned char *buffer, int count, unsigned int *transferred, unsigned int timeoutMs)
{
    std::lock_guard lock(boxLock);
    return box().write(buffer, count, transferred, timeoutMs);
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

QUELLINK_EXPORT int ListBoxes(QuellinkBox *list, int capacity)
{
    std::lock_guard lock(boxLock);
    const auto boxes = box().list();
    return boxes ? fillBoxList(*boxes, list, capacity) : -1;
}

QUELLINK_EXPORT int OpenBox(int selector, const char *serial)
{
    std::lock_guard lock(boxLock);
    return box().open(selector, serialAsked(serial));
}
}
