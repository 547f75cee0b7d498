#pragma once

#include "platform/FileChooser.h"
#include "platform/Prompter.h"

#include <QByteArrayView>
#include <QString>

// What one read view says around its Save As.
struct SaveAsTexts {
    QString suggestedName;    // offered in the file dialog
    QString emptyText;        // when there is nothing to save, under the view's caption
    QString createFailedText; // when the file can't be created, under "Error!"
};

enum class SaveAsOutcome {
    Cancelled,
    NoData,
    Refused, // the chosen path holds a folder, pipe or device, which is left as it is
    CreateFailed,
    WriteFailed,
    Saved
};

struct SaveAsResult {
    SaveAsOutcome outcome = SaveAsOutcome::Cancelled;
    QString fileName;      // the chosen file's name, once one was chosen
    QString folderWarning; // a saved file whose folder couldn't be synced, for the log
};

// The read views' Save As: asks for a file (".bin" added to a name without an extension), replaces
// it with the read bytes whole or not at all, and tells the operator how it went. Only a regular
// file is replaced.
SaveAsResult saveReadDataAs(FileChooser &files, Prompter &prompter, const QString &caption, const SaveAsTexts &texts,
                            QByteArrayView data);
