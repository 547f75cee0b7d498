/*
 * Wraps QFileDialog as the FileChooser, keeping a guarded pointer to the window its dialogs open
 * over.
 */
#pragma once

#include "platform/FileChooser.h"

#include <QPointer>
#include <QWidget>

// The application's FileChooser: QFileDialog over the window it was given.
class DialogFileChooser : public FileChooser {
public:
    // With no window given, the dialogs open without a parent.
    explicit DialogFileChooser(QWidget *parent = nullptr) : parent_(parent) {}
    QStringList openFiles(const QString &caption, const QString &folder, const QString &filter) override;
    QString openFile(const QString &caption, const QString &folder, const QString &filter) override;
    QString saveFile(const QString &caption, const QString &suggestedPath, const QString &filter) override;

private:
    // A QPointer turns null when the window is destroyed, so later dialogs then open without a
    // parent.
    QPointer<QWidget> parent_;
};
