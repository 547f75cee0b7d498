/*
 * Asks for a file, completes its name, then stops at the first of these that applies: no file
 * chosen, no data, a path that is not a regular file, or the result of replacing the file whole.
 * Each outcome after the choice shows the operator exactly one message, and the result carries the
 * outcome, the chosen file name and any folder sync warning.
 */
#include "platform/ReadDataSaveAs.h"

#include "platform/DurableFile.h"
#include "platform/OutputFile.h"

#include <QFileInfo>

SaveAsResult saveReadDataAs(FileChooser &files, Prompter &prompter, const QString &caption, const SaveAsTexts &texts,
                            QByteArrayView data)
{
    QString path = files.saveFile(QStringLiteral("Save As"), texts.suggestedName,
                                  QStringLiteral("Bin File(*.bin);;모든파일(*.*)"));
    if (path.isEmpty())
        return {};
    // A name such as "dump" becomes "dump.bin"; a name that already has a suffix, such as
    // "dump.hex", is kept as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".bin");
    // The file name is set before the empty-data check, so a NoData result still names the chosen
    // file.
    SaveAsResult result{SaveAsOutcome::NoData, QFileInfo(path).fileName(), {}};
    if (data.isEmpty()) {
        prompter.message(texts.emptyText, caption);
        return result;
    }
    // A reason here means the path holds something other than a regular file; nothing is written,
    // and the reason is shown below the create-failed text.
    if (const auto refusal = outputfile::refusal(path)) {
        result.outcome = SaveAsOutcome::Refused;
        prompter.message(texts.createFailedText + QStringLiteral("\r\n\r\n") + *refusal, QStringLiteral("Error!"));
        return result;
    }
    // replaceWhole may fill folderWarning even when it returns Written; the caller logs that
    // warning.
    switch (durable::replaceWhole(path, data, std::nullopt, &result.folderWarning)) {
    case durable::WriteResult::CreateFailed:
        result.outcome = SaveAsOutcome::CreateFailed;
        prompter.message(texts.createFailedText, QStringLiteral("Error!"));
        break;
    case durable::WriteResult::WriteFailed:
        result.outcome = SaveAsOutcome::WriteFailed;
        prompter.message(QStringLiteral("WriteFile Error!"), QStringLiteral("Error!"));
        break;
    case durable::WriteResult::Written:
        result.outcome = SaveAsOutcome::Saved;
        prompter.message(QStringLiteral("<") + result.fileName + QStringLiteral("> File Save Complete!"),
                         QStringLiteral("Save As"));
        break;
    }
    return result;
}
