#include "link/LinkDriver.h"

#include "platform/BoxLock.h"

#include <QDir>
#include <QFileInfo>

QString LinkDriver::libraryFileName()
{
#ifdef _WIN32
    return QStringLiteral("Quellink.dll");
#else
    return QStringLiteral("libQuellink.so");
#endif
}

bool LinkDriver::bind(const QString &programFolder, const QString &libraryOverride)
{
    QString path = libraryOverride;
    if (path.isEmpty()) {
        const QString inFolder = QDir(programFolder).filePath(libraryFileName());
        path = QFileInfo::exists(inFolder) ? inFolder : libraryFileName();
    }
    lookedFor_ = path;
    library_.setFileName(path);
    if (!library_.load())
        return false;
    // Bound in this order; the first missing name ends the binding.
    auto open = reinterpret_cast<quellink::OpenDeviceFn>(library_.resolve("OpenDevice"));
    if (!open)
        return false;
    auto write = reinterpret_cast<quellink::WriteFn>(library_.resolve("Write"));
    if (!write)
        return false;
    auto read = reinterpret_cast<quellink::ReadFn>(library_.resolve("Read"));
    if (!read)
        return false;
    auto close = reinterpret_cast<quellink::CloseFn>(library_.resolve("Close"));
    if (!close)
        return false;
    open_ = open;
    write_ = write;
    read_ = read;
    close_ = close;
    return true;
}

int LinkDriver::openDevice(int selector) const
{
    if (!open_)
        return 0;
    std::lock_guard guard(openState_);
    if (boxLock_ && !holdsBox_) {
        if (!boxLock_->tryAcquire())
            return 0;
        holdsBox_ = true;
    }
    const int opened = open_(selector);
    if (!opened)
        letGoOfBox();
    return opened;
}

int LinkDriver::write(unsigned char *buffer, int count, unsigned int *transferred, unsigned int timeoutMs) const
{
    *transferred = 0;
    return write_ ? write_(buffer, count, transferred, timeoutMs) : 0;
}

int LinkDriver::read(unsigned char *buffer, int capacity, unsigned int *transferred, unsigned int timeoutMs) const
{
    *transferred = 0;
    return read_ ? read_(buffer, capacity, transferred, timeoutMs) : 0;
}

void LinkDriver::close() const
{
    std::lock_guard guard(openState_);
    if (close_)
        close_();
    // Only once the box is closed may another program open it.
    letGoOfBox();
}

void LinkDriver::letGoOfBox() const
{
    if (holdsBox_)
        boxLock_->release();
    holdsBox_ = false;
}
