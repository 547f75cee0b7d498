#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The enabled files of the download list in run order (ascending start sector).
struct DownloadJob {
    QStringList paths;
    std::vector<int> startSectors;

    int size() const { return int(paths.size()); }
    void clear()
    {
        paths.clear();
        startSectors.clear();
    }
    void append(const QString &path, int startSector)
    {
        paths << path;
        startSectors.push_back(startSector);
    }
};
