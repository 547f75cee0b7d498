#pragma once

#include "link/QuellinkApi.h"

#include <QLibrary>
#include <QList>
#include <QString>

#include <mutex>
#include <optional>

class BoxLock;

// A box a driver reaches: its serial, and where it sits when the driver tells.
struct BoxPort {
    QString serial;
    QString location;
};

// The driver library's four entry points, bound once by name and kept for the process, and the
// optional pair that names boxes and opens one by serial.
class LinkDriver {
public:
    // Looks for the library in `programFolder` first, then the system search.
    // `libraryOverride`, when not empty, names the library file to load instead.
    bool bind(const QString &programFolder, const QString &libraryOverride = {});
    bool isBound() const { return close_ != nullptr; }
    // The file name that was looked for, for the failure message.
    QString lookedFor() const { return lookedFor_; }
    // From now on the open box holds `lock`: opening takes it and closing lets it go, so no other
    // program uses the box while it is open here. An open that another program's hold refuses
    // fails as an unreachable box does.
    void holdBoxWith(BoxLock *lock) { boxLock_ = lock; }

    // Thread-safe with close(): a window closes the link while its worker may be opening it.
    int openDevice(int selector = quellink::kOpenSelector) const;
    int write(unsigned char *buffer, int count, unsigned int *transferred,
              unsigned int timeoutMs = quellink::kTimeoutMs) const;
    int read(unsigned char *buffer, int capacity, unsigned int *transferred,
             unsigned int timeoutMs = quellink::kTimeoutMs) const;
    void close() const;

    // The boxes the driver reaches; none when it can't name them (a driver of one box).
    std::optional<QList<BoxPort>> listBoxes() const;
    // Opens from now on open the box with this serial; empty opens the driver's own choice.
    // Call while the link is closed.
    void chooseBox(const QString &serial);
    const QString &chosenBox() const { return chosenBox_; }
    // True when the bound driver plays boxes (the box simulator) instead of reaching real ones.
    bool simulated() const { return simulated_; }

    // Name of the driver library on this platform ("libQuellink.so", "Quellink.dll").
    static QString libraryFileName();

private:
    // With openState_ locked.
    void letGoOfBox() const;

    QLibrary library_;
    QString lookedFor_;
    quellink::OpenDeviceFn open_ = nullptr;
    quellink::WriteFn write_ = nullptr;
    quellink::ReadFn read_ = nullptr;
    quellink::CloseFn close_ = nullptr;
    quellink::ListBoxesFn listBoxes_ = nullptr;
    quellink::OpenBoxFn openBox_ = nullptr;
    QString chosenBox_;
    bool simulated_ = false;
    BoxLock *boxLock_ = nullptr;
    mutable std::mutex openState_;
    mutable bool holdsBox_ = false;
};
