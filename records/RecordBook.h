#pragma once

#include "records/RunRecord.h"

#include <QDate>
#include <QString>

#include <optional>

// The run records of one program data folder: `<folder>/<yyyy-mm-dd>.jsonl`, a file per day of
// the runs' start. Lines are only ever appended, each whole, and on disk before append returns.
class RecordBook {
public:
    explicit RecordBook(QString folder);

    // The records folder in the program's data folder.
    static QString defaultFolder();
    // The records folder inside a program's data folder.
    static QString folderIn(const QString &dataFolder);

    const QString &folder() const { return folder_; }
    QString fileOf(QDate day) const;
    // Nothing when the record is on disk; otherwise why not, for the operator.
    std::optional<QString> append(const RunRecord &record) const;

private:
    QString folder_;
};
