#pragma once

#include "records/RecordBook.h"

#include <atomic>
#include <optional>

// Keeps every run's record for the program. A run never fails because of its record: a record
// that can't be written is reported once per program start, then work goes on without a word.
class RecordKeeper {
public:
    explicit RecordKeeper(QString folder = RecordBook::defaultFolder());

    // The record's version and login filled in and appended; the reason for the operator when it
    // is the first record that couldn't be written.
    std::optional<QString> keep(RunRecord record);

    static QString loginName();
    // Fills in what keep fills in: the program's version and the login.
    static void sign(RunRecord &record);
    // Where the records go, for the history to read.
    const QString &folder() const { return book_.folder(); }

private:
    RecordBook book_;
    std::atomic<bool> failureReported_ = false;
};
