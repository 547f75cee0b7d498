/*
 * Runs the catalogue editor. It finds the main program beside the editor's own file and shows the
 * editor dialog modally. Once the dialog has closed, it calls exitProcessing with the editor's
 * path and folder.
 */
#include "catalogue-editor/ui/CRostaneApp.h"

#include "catalogue-editor/ui/CRostaneDlg.h"
#include "catalogue-editor/CatalogueFile.h"
#include "kit/EndOnSignal.h"
#include "catalogue-editor/ExitProcessing.h"
#include "kit/MessageBoxPrompter.h"
#include "platform/ProgramPaths.h"

#include <QDir>

CRostaneApp::CRostaneApp(int &argc, char **argv) : QApplication(argc, argv) {}

int CRostaneApp::run()
{
    const ProgramPaths paths = ProgramPaths::fromProgramPath(applicationFilePath());
    // The main program sits beside the editor, whatever folder the editor was started from.
    const QString &programFolder = paths.programFolder;
    {
        MessageBoxPrompter prompter;
        CRostaneDlg dialog(QDir(programFolder).absoluteFilePath(QString::fromLatin1(kMainProgramName)), prompter,
                           paths.baseName);
        // The dialog holds the prompter by reference, so the prompter is built first and can only
        // be given the dialog as parent afterwards.
        prompter.setParent(&dialog);
        endOnTerminationSignal(dialog);
        dialog.exec();
    }
    exitProcessing(paths.programPath, programFolder);
    return 0;
}
