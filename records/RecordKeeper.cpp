/*
 * Signs each run record and appends it to the record book. After every successful append, it asks
 * a RecordShipper, made on first use, to ship. A failure to write is reported only the first time.
 * shipping_ guards making and reading the shipper. telling_ guards the problem callback, which the
 * shipping thread calls.
 */
#include "records/RecordKeeper.h"

#include "platform/ProductVersion.h"

#include <QUuid>

#include <pwd.h>
#include <unistd.h>

#include <vector>

RecordKeeper::RecordKeeper(QString folder, LineSetup line) : book_(std::move(folder)), line_(std::move(line)) {}

RecordKeeper::~RecordKeeper() = default;

QString RecordKeeper::loginName()
{
    passwd entry{};
    passwd *found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    // Used when the user database has no entry for the uid, or the lookup fails.
    return qEnvironmentVariable("USER");
}

void RecordKeeper::sign(RunRecord &record) const
{
    record.varnelVersion = productVersionText();
    record.login = loginName();
    // An id that is already set is kept; a new random one is made only when it is empty.
    if (record.id.isEmpty())
        record.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    record.station = line_.station;
}

std::optional<QString> RecordKeeper::keep(RunRecord record)
{
    sign(record);
    const auto error = book_.append(record);
    if (!error)
        shipWaiting();
    // exchange returns the old value. The first failure sets the flag and returns its reason, and
    // every later failure finds it set and returns nothing. A success never touches the flag.
    if (!error || failureReported_.exchange(true))
        return std::nullopt;
    return error;
}

void RecordKeeper::onShippingProblem(RecordShipper::Tell tell)
{
    const std::lock_guard lock(telling_);
    tell_ = std::move(tell);
}

void RecordKeeper::shipWaiting()
{
    if (RecordShipper *lineShipper = shipper())
        lineShipper->ship();
}

bool RecordKeeper::settleShipping(std::chrono::milliseconds grace)
{
    RecordShipper *lineShipper = nullptr;
    {
        // Not held while waiting: a record kept meanwhile goes to the shipper at once.
        const std::lock_guard lock(shipping_);
        lineShipper = shipper_.get();
    }
    return !lineShipper || lineShipper->settle(grace);
}

// Made on first use, so a program that keeps no record never reaches the database.
RecordShipper *RecordKeeper::shipper()
{
    const std::lock_guard lock(shipping_);
    // With no database set, no shipper is ever made: shipWaiting does nothing and settleShipping
    // returns true.
    if (!shipper_ && !line_.database.isEmpty())
        shipper_ = std::make_unique<RecordShipper>(book_.folder(), line_, [this](const LineProblem &problem) {
            const std::lock_guard telling(telling_);
            if (tell_)
                tell_(problem);
        });
    return shipper_.get();
}
