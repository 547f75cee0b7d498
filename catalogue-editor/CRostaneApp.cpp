/*
 * Runs the editor once. The dialog edits the main program in the current working folder, and after
 * exec returns, exitProcessing removes the editor's own file and restarts the main program.
 */
#include "CRostaneApp.h"

#include "CRostaneDlg.h"
#include "CatalogueFile.h"
#include "EndOnSignal.h"
#include "ExitProcessing.h"
#include "MessageBoxPrompter.h"
#include "ProgramPaths.h"

#include <QDir>

CRostaneApp::CRostaneApp(int &argc, char **argv) : QApplication(argc, argv) {}

int CRostaneApp::run()
{
    const ProgramPaths paths = ProgramPaths::fromProgramPath(applicationFilePath());
    const QString workingFolder = QDir::currentPath();
    {
        MessageBoxPrompter prompter;
        CRostaneDlg dialog(QDir(workingFolder).absoluteFilePath(QString::fromLatin1(kMainProgramName)), prompter,
                           paths.baseName);
        prompter.setParent(&dialog);
        endOnTerminationSignal(dialog);
        dialog.exec();
    }
    exitProcessing(paths.programPath, workingFolder);
    return 0;
}
