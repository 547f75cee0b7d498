#pragma once

#include "catalogue-editor/CatalogueRows.h"
#include "catalogue/DeviceCatalogueEntry.h"

#include <QDialog>
#include <QList>

class Prompter;
class QPushButton;
class ReportList;

// The catalogue editor (dialog 102): every catalogue entry as an editable row, Load to read the
// catalogue block of the main program file, Register to write the rows back into it.
class CRostaneDlg : public QDialog {
    Q_OBJECT
public:
    // `mainProgram`: the main program file; `caption`: the program's base name, for the
    // application-level box.
    CRostaneDlg(QString mainProgram, Prompter &prompter, QString caption, QWidget *parent = nullptr);

    // Appends a row showing `entry`, every cell editable; its index.
    int addRow(const DeviceCatalogueEntry &entry);
    CatalogueRows::Collected collectRows() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void load();
    void registerRows();
    // Replaces the rows by `entries` and the blank rows below them.
    void showEntries(const QList<DeviceCatalogueEntry> &entries);
    void setLoaded(bool loaded);
    void fitColumns();
    // Widens the window until the columns hold their titles and rows.
    void fitWidth();

    QString mainProgram_;
    // By row, the stored name bytes each loaded row was shown from.
    QList<QByteArray> storedNames_;
    Prompter &prompter_;
    QString caption_;
    ReportList *list_ = nullptr;
    QPushButton *loadButton_ = nullptr;
    QPushButton *registerButton_ = nullptr;
    bool columnsFitted_ = false;
};
