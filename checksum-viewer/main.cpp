#include "CTallwickDlg.h"
#include "DialogFileChooser.h"
#include "ProgramIcon.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setWindowIcon(programIcon());
    DialogFileChooser files;
    CTallwickDlg dialog(files);
    files = DialogFileChooser(&dialog);
    dialog.exec();
    return 0;
}
