#pragma once

#include "records/LineSetup.h"
#include "records/RecordBook.h"
#include "records/RecordShipper.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

// Keeps every run's record for the program. A run never fails because of its record: a record
// that can't be written is reported once per program start, then work goes on without a word.
// With a line database set, each kept record is shipped to it in the background.
class RecordKeeper {
public:
    explicit RecordKeeper(QString folder = RecordBook::defaultFolder(), LineSetup line = {});
    ~RecordKeeper();

    // The record signed and appended; the reason for the operator when it is the first record
    // that couldn't be written.
    std::optional<QString> keep(RunRecord record);

    static QString loginName();
    // Fills in what keep fills in: the format's fields, the program's version, the login, an id
    // when it has none yet, and the station.
    void sign(RunRecord &record) const;
    // Where the records go, for the history to read.
    const QString &folder() const { return book_.folder(); }
    const LineSetup &line() const { return line_; }

    // Where shipping's problems go, from the shipping thread; an empty one stops telling, so a
    // window that goes clears it first.
    void onShippingProblem(RecordShipper::Tell tell);
    // Ships the records that wait from before, as the first record kept would.
    void shipWaiting();
    // Gives shipping up to `grace` to finish what was kept; false when it hasn't.
    bool settleShipping(std::chrono::milliseconds grace);

private:
    RecordShipper *shipper();

    RecordBook book_;
    LineSetup line_;
    std::atomic<bool> failureReported_ = false;
    std::mutex shipping_;
    std::mutex telling_;
    RecordShipper::Tell tell_;
    std::unique_ptr<RecordShipper> shipper_;
};
