/*
 * Loads the driver library, binds its entry points and forwards each call, returning 0 from any
 * call that isn't bound. Opening and closing are serialized on openState_ and tied to an optional
 * BoxLock: openDevice takes the lock before the driver opens the box, and a failed open or any
 * close lets it go. chooseBox picks which box later opens reach when the driver can open by
 * serial.
 */
#include "link/LinkDriver.h"

#include "platform/BoxLock.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
// More boxes than one PC's ports could hold is no driver's honest answer.
constexpr int kMostBoxes = 256;

QString fieldText(const char (&field)[64])
{
    // Stops at the first NUL but reads no more than the 64 bytes, so an unterminated field is
    // taken whole.
    return QString::fromUtf8(field, qsizetype(strnlen(field, sizeof field)));
}
} // namespace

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
        // A bare file name leaves the search to QLibrary's platform rules.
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
    // Assigned only after all four names resolve, so a partial binding leaves isBound() false.
    open_ = open;
    write_ = write;
    read_ = read;
    close_ = close;
    // Both or neither: a driver that lists boxes it can't open by serial is one box.
    auto listBoxes = reinterpret_cast<quellink::ListBoxesFn>(library_.resolve("ListBoxes"));
    auto openBox = reinterpret_cast<quellink::OpenBoxFn>(library_.resolve("OpenBox"));
    if (listBoxes && openBox) {
        listBoxes_ = listBoxes;
        openBox_ = openBox;
    }
    const auto simulated = reinterpret_cast<quellink::SimulatedFn>(library_.resolve("Simulated"));
    // Called once here; simulated() then reports this answer for as long as the binding lasts.
    simulated_ = simulated && simulated() != 0;
    return true;
}

std::optional<QList<BoxPort>> LinkDriver::listBoxes() const
{
    if (!listBoxes_)
        return std::nullopt;
    std::vector<QuellinkBox> boxes(16);
    int count = 0;
    // Asked again with room for all when more came in between; the count the driver gives never
    // reads past what was handed to it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Every slot is reset before each call, so nothing from an earlier attempt is read as a
        // box.
        boxes.assign(boxes.size(), QuellinkBox{});
        count = listBoxes_(boxes.data(), int(boxes.size()));
        if (count < 0)
            return std::nullopt;
        // The driver returns how many boxes it has. With 20 boxes, the first call returns 20
        // against 16 slots, the vector grows to 20, and the second call fits. Growth stops at
        // kMostBoxes, and only the slots handed over are read.
        if (count <= int(boxes.size()) || boxes.size() >= size_t(kMostBoxes))
            break;
        boxes.resize(size_t(std::min(count, kMostBoxes)));
    }
    QList<BoxPort> ports;
    for (int i = 0; i < std::min(count, int(boxes.size())); ++i)
        ports.append({fieldText(boxes[size_t(i)].serial), fieldText(boxes[size_t(i)].location)});
    return ports;
}

void LinkDriver::chooseBox(const QString &serial)
{
    std::lock_guard guard(openState_);
    chosenBox_ = serial;
}

int LinkDriver::openDevice(int selector) const
{
    if (!open_)
        return 0;
    std::lock_guard guard(openState_);
    // The box lock is taken before the driver is touched. A refusal returns 0, the same as a box
    // that can't be opened.
    if (boxLock_ && !holdsBox_) {
        if (!boxLock_->tryAcquire())
            return 0;
        holdsBox_ = true;
    }
    const int opened =
        chosenBox_.isEmpty() || !openBox_ ? open_(selector) : openBox_(selector, chosenBox_.toUtf8().constData());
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
