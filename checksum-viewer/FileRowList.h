#pragma once

#include "checksum-viewer/FileRow.h"

#include <QList>
#include <QString>

// The viewer's rows in insertion order. Each row keeps an id of its own, so a checksum that
// arrives late finds its row even after rows before it were removed.
class FileRowList {
public:
    struct Entry {
        quint64 id = 0;
        FileRow row;
        QString path;
        bool pending = false;
    };

    // Appends a finished row; gives its index.
    int add(const FileRow &row, const QString &path);
    // Appends a row whose checksum comes later; gives its index.
    int addPending(const QString &name, const QString &path);
    // Completes a pending row; gives its index, or -1 when the row is gone.
    int complete(quint64 id, const FileRow &row);
    // Removes the given rows; gives the ids of the pending ones among them.
    QList<quint64> remove(QList<int> indices);
    QList<quint64> clear();

    int size() const { return int(entries_.size()); }
    const Entry &at(int index) const { return entries_[index]; }
    bool anyPending() const;
    // The "No." text: the row's position counted from 1.
    static QString number(int index);

private:
    int append(Entry entry);

    QList<Entry> entries_;
    quint64 nextId_ = 1;
};
