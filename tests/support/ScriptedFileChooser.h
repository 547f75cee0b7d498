#pragma once

#include "platform/FileChooser.h"

#include <QStringList>

// Hands back the paths a test set; empty (cancelled) when none are set.
class ScriptedFileChooser : public FileChooser {
public:
    QStringList nextOpen;
    QString nextSave;
    QStringList captions;
    // The filters of the open dialogs, in order.
    QStringList openFilters;

    QStringList openFiles(const QString &caption, const QString &, const QString &filter) override
    {
        captions << caption;
        openFilters << filter;
        return std::exchange(nextOpen, {});
    }
    QString openFile(const QString &caption, const QString &, const QString &filter) override
    {
        captions << caption;
        openFilters << filter;
        const QStringList paths = std::exchange(nextOpen, {});
        return paths.isEmpty() ? QString() : paths.first();
    }
    QString saveFile(const QString &caption, const QString &, const QString &) override
    {
        captions << caption;
        return std::exchange(nextSave, {});
    }
};
