/*
 * Forwards each chooser request to the matching static QFileDialog call, opened over the stored
 * window.
 */
#include "kit/DialogFileChooser.h"

#include <QFileDialog>

QStringList DialogFileChooser::openFiles(const QString &caption, const QString &folder, const QString &filter)
{
    // An empty list means the dialog was cancelled.
    return QFileDialog::getOpenFileNames(parent_, caption, folder, filter);
}

QString DialogFileChooser::openFile(const QString &caption, const QString &folder, const QString &filter)
{
    // An empty string means the dialog was cancelled; the same holds for saveFile.
    return QFileDialog::getOpenFileName(parent_, caption, folder, filter);
}

QString DialogFileChooser::saveFile(const QString &caption, const QString &suggestedPath, const QString &filter)
{
    return QFileDialog::getSaveFileName(parent_, caption, suggestedPath, filter);
}
