/*
 * Runs the Tallwick dialog modally, with a file chooser that the dialog holds by reference.
 */
#include "checksum-viewer/ui/CTallwickDlg.h"
#include "kit/DialogFileChooser.h"
#include "kit/EndOnSignal.h"
#include "kit/ProgramIcon.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setWindowIcon(programIcon());
    DialogFileChooser files;
    CTallwickDlg dialog(files);
    // The dialog keeps a reference to `files`, so assigning in place gives it a chooser parented
    // to the dialog itself.
    files = DialogFileChooser(&dialog);
    endOnTerminationSignal(dialog);
    dialog.exec();
    // The result of exec is ignored, so the exit code is always 0.
    return 0;
}
