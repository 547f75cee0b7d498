#pragma once

#include <QString>

#include <mutex>

// A box serves one program at a time, whatever session or user runs it: a program holds it with
// a kernel lock on a file that every session and user of the machine shares, and the kernel lets
// go of that lock when the program ends, however it ends. The file names its holder only so that
// another program's refusal can.
// Within one program several holders share the lock (an operation, the open link); the box is held
// while any of them holds it. Safe to use from any thread.
class BoxLock {
public:
    // Names another folder for the lock, as tests do to keep each simulated box's lock apart.
    static constexpr const char *kFolderVariable = "VARNEL_LOCK_DIR";

    explicit BoxLock(const QString &folder = sharedFolder());
    ~BoxLock();
    BoxLock(const BoxLock &) = delete;
    BoxLock &operator=(const BoxLock &) = delete;

    // One more holder in this program; true when the program holds the box now. After false,
    // refusal() tells why.
    bool tryAcquire();
    // One holder fewer; the box is let go of with the last.
    void release();
    bool isHeld() const;
    // "the box is in use by <program> (process <pid>)", or why the lock can't be taken.
    QString refusal() const;
    const QString &fileName() const { return path_; }
    // True when the last refusal was another program's hold, not a lock that can't be taken.
    bool refusedAsInUse() const;
    // From now on the lock is the one of the box with this serial; empty is the lock of a driver's
    // only box. Call while nothing holds it.
    void forBox(const QString &serial);

    // $VARNEL_LOCK_DIR when set; else /run/lock where it is open to every user; else /tmp.
    static QString sharedFolder();

private:
    QString folder_;
    QString path_;
    mutable std::mutex mutex_;
    int fd_ = -1;
    int holders_ = 0;
    QString refusal_;
    bool refusedAsInUse_ = false;
};
