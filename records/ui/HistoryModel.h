#pragma once

#include "records/HistoryFilter.h"
#include "records/RunHistory.h"

#include <QAbstractTableModel>

#include <vector>

// A day's runs as a table, the rows the filter accepts, each coloured by its outcome.
class HistoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        ColStart,
        ColOperation,
        ColFiles,
        ColGood,
        ColFailed,
        ColEnding,
        ColDuration,
        ColJob,
        ColStation, // the line's runs only
        ColumnCount
    };

    using QAbstractTableModel::QAbstractTableModel;

    void setDay(HistoryDay day);
    void setFilter(const HistoryFilter &filter);
    // The line's runs name their station; a PC's own don't need to.
    void setStationShown(bool shown);

    int skipped() const { return day_.skipped; }
    int totalRows() const { return int(day_.rows.size()); }
    // The rows shown, as shown, and each one's job hash, which the table leaves out for its width:
    // for export.
    QStringList header() const;
    QList<QStringList> shownTexts() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void applyFilter();
    QString text(const HistoryRow &row, int column) const;

    int columns() const { return stationShown_ ? ColumnCount : ColStation; }

    HistoryDay day_;
    HistoryFilter filter_;
    bool stationShown_ = false;
    std::vector<int> shown_; // indexes into day_.rows
};
