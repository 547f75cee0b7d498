#pragma once

#include "programming/DownloadList.h"
#include "programming/DownloadJob.h"

#include <QList>

#include <vector>

// The download window's file list as data: the window shows these rows and tells them every change
// the operator makes, and a run's job is built from them, never from what the cells show.
class DownloadRows {
public:
    int size() const { return int(rows_.size()); }
    const DownloadEntry &at(int row) const { return rows_.at(size_t(row)); }

    // A new row: enabled, start sector 0, no checksum yet.
    void add(const QString &path, const QString &name, firmware::Format format = firmware::Format::Bin);
    // Rows at these indexes, in any order.
    void remove(const QList<int> &rows);
    void clear() { rows_.clear(); }

    void setEnabled(int row, bool enabled) { rows_.at(size_t(row)).enabled = enabled; }
    void setAllEnabled(bool enabled);
    void setStartSector(int row, int sector) { rows_.at(size_t(row)).startSector = sector; }
    void setChecksum(int row, const QString &text) { rows_.at(size_t(row)).checksum = text; }

    // Enabled rows first, by start sector, then the disabled ones.
    void reorder() { rows_ = downloadlist::reorder(rows_); }
    int enabledCount() const;
    // The enabled rows' files and start sectors, in list order.
    DownloadJob job() const;

private:
    std::vector<DownloadEntry> rows_;
};
