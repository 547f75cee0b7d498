#pragma once

#include <QString>
#include <QStringList>

// Every file dialog goes through a FileChooser, so tests can hand back paths.
// An empty result means the operator cancelled.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    virtual QStringList openFiles(const QString &caption, const QString &folder, const QString &filter) = 0;
    virtual QString openFile(const QString &caption, const QString &folder, const QString &filter) = 0;
    virtual QString saveFile(const QString &caption, const QString &suggestedPath, const QString &filter) = 0;
};
