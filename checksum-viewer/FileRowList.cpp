/*
 * Keeps the viewer's rows in order, each row tagged with an id. Pending rows wait for a checksum
 * computed elsewhere. remove and clear return the ids of the pending rows they drop, so the caller
 * can cancel their work.
 */
#include "checksum-viewer/FileRowList.h"

#include <algorithm>

int FileRowList::append(Entry entry)
{
    // Ids start at 1 and only grow, even across clear, so a late result never matches a newer row.
    // The id passed in by add and addPending is always overwritten here.
    entry.id = nextId_++;
    entries_.append(std::move(entry));
    // The new entry is always last.
    return size() - 1;
}

int FileRowList::add(const FileRow &row, const QString &path)
{
    return append({0, row, path, false});
}

int FileRowList::addPending(const QString &name, const QString &path)
{
    return append({0, FileRow{name, QString(), QString(), false}, path, true});
}

int FileRowList::complete(quint64 id, const FileRow &row)
{
    for (int i = 0; i < size(); ++i) {
        Entry &entry = entries_[i];
        // Only a row that is still pending completes. A result for a removed row, or a second
        // result for the same id, returns -1.
        if (entry.id == id && entry.pending) {
            entry.row = row;
            entry.pending = false;
            return i;
        }
    }
    return -1;
}

QList<quint64> FileRowList::remove(QList<int> indices)
{
    // Sorting and removing duplicates keeps a repeated index from removing two rows: [3, 1, 3]
    // becomes [1, 3].
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    QList<quint64> pending;
    // From the highest index down, so the lower ones still name the same rows.
    for (auto it = indices.crbegin(); it != indices.crend(); ++it) {
        // Out-of-range indices are skipped silently.
        if (*it < 0 || *it >= size())
            continue;
        if (entries_[*it].pending)
            pending.append(entries_[*it].id);
        entries_.removeAt(*it);
    }
    return pending;
}

QList<quint64> FileRowList::clear()
{
    QList<quint64> pending;
    for (const Entry &entry : std::as_const(entries_))
        if (entry.pending)
            pending.append(entry.id);
    entries_.clear();
    return pending;
}

bool FileRowList::anyPending() const
{
    return std::any_of(entries_.cbegin(), entries_.cend(), [](const Entry &e) { return e.pending; });
}

QString FileRowList::number(int index)
{
    // Index 0 gives "1".
    return QString::asprintf("%d", index + 1);
}
