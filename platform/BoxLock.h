#pragma once

#include <QLockFile>
#include <QString>

// The box serves one program at a time: whichever program uses it (Varnel, varnelctl) holds this
// lock in the runtime folder for as long as it does. The lock names its holder, so a refusal can.
class BoxLock {
public:
    explicit BoxLock(const QString &folder);

    // True when this process holds the lock now; after false, refusal() names the holder.
    bool tryLock();
    void unlock();
    bool isLocked() const { return lock_.isLocked(); }
    // "the box is in use by <program> (process <pid>)"
    QString refusal() const { return refusal_; }

private:
    QLockFile lock_;
    QString refusal_;
};
