/*
 * Starts the checksum viewer and shows its dialog modally.
 */
#include "CTallwickDlg.h"
#include "DialogFileChooser.h"
#include "EndOnSignal.h"
#include "ProgramIcon.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setWindowIcon(programIcon());
    DialogFileChooser files;
    CTallwickDlg dialog(files);
    // The dialog holds the chooser by reference, so assigning in place gives it a chooser parented
    // to the dialog without changing the reference.
    files = DialogFileChooser(&dialog);
    endOnTerminationSignal(dialog);
    dialog.exec();
    // Returns 0 whatever the dialog's result.
    return 0;
}
