/*
 * Shows a HistoryDay as a flat table: day_ holds every row and shown_ the indexes of those the
 * filter accepts, so each table row maps through shown_ into day_. Each setter resets the whole
 * model around its change; setDay and setFilter rebuild shown_ inside the reset, so views never
 * see indexes into the old rows. The station column comes last and counts only while stationShown_
 * is set. header and shownTexts give the same texts for export, with the job hash added.
 */
#include "records/ui/HistoryModel.h"

#include <QColor>

namespace {
QColor outcomeColour(RunOutcome outcome)
{
    switch (outcome) {
    // Good is green and Failed red; Stopped and Refused fall through to grey.
    case RunOutcome::Good: return QColor(0, 128, 0);
    case RunOutcome::Failed: return QColor(255, 0, 0);
    case RunOutcome::Stopped:
    case RunOutcome::Refused: break;
    }
    return QColor(128, 128, 128);
}
} // namespace

void HistoryModel::setDay(HistoryDay day)
{
    beginResetModel();
    day_ = std::move(day);
    applyFilter();
    endResetModel();
}

void HistoryModel::setFilter(const HistoryFilter &filter)
{
    beginResetModel();
    filter_ = filter;
    applyFilter();
    endResetModel();
}

void HistoryModel::setStationShown(bool shown)
{
    beginResetModel();
    // Only the column count changes; shown_ stays as it is.
    stationShown_ = shown;
    endResetModel();
}

void HistoryModel::applyFilter()
{
    shown_.clear();
    for (int i = 0; i < day_.rows.size(); ++i)
        if (filter_.accepts(day_.rows[i]))
            shown_.push_back(i);
}

QStringList HistoryModel::header() const
{
    QStringList texts;
    for (int c = 0; c < columns(); ++c)
        texts << headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    texts << QStringLiteral("Job SHA-256");
    return texts;
}

QList<QStringList> HistoryModel::shownTexts() const
{
    QList<QStringList> rows;
    rows.reserve(qsizetype(shown_.size()));
    for (const int i : shown_) {
        QStringList texts;
        const HistoryRow &row = day_.rows[i];
        for (int c = 0; c < columns(); ++c)
            texts << text(row, c);
        // An empty cell for a run of no job, so every row has as many cells as the header.
        texts << (row.job ? row.job->sha256 : QString());
        rows.append(texts);
    }
    return rows;
}

int HistoryModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : int(shown_.size());
}

int HistoryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columns();
}

QString HistoryModel::text(const HistoryRow &row, int column) const
{
    switch (column) {
    case ColStart: return row.start;
    case ColOperation: return row.operation;
    case ColFiles: return row.files.join(QStringLiteral(", "));
    case ColGood: return QString::number(row.good);
    case ColFailed: return QString::number(row.failed);
    case ColEnding: return endingText(row.ending);
    // One decimal: 1234 ms gives 1.2 s.
    case ColDuration: return QStringLiteral("%1 s").arg(double(row.durationMs) / 1000, 0, 'f', 1);
    case ColJob: return row.job ? row.job->name : QString();
    case ColStation: return row.station;
    }
    return {};
}

QVariant HistoryModel::data(const QModelIndex &index, int role) const
{
    // rowCount() counts shown_, so this also guards the shown_ lookup below.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const HistoryRow &row = day_.rows[shown_[size_t(index.row())]];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return text(row, index.column());
    case Qt::ForegroundRole: return outcomeColour(outcomeOf(row));
    case Qt::TextAlignmentRole:
        return index.column() == ColGood || index.column() == ColFailed || index.column() == ColDuration
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant();
    }
    return {};
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *const kTitles[ColumnCount] = {"Start",  "Operation", "Files", "Good",   "Failed",
                                                     "Ending", "Duration",  "Job",   "Station"};
    // With the station hidden, ColStation is past columns() and gets no title.
    return section >= 0 && section < columns() ? QString::fromLatin1(kTitles[section]) : QVariant();
}
