#pragma once

#include "checksum-viewer/FileRowList.h"
#include "checksum-viewer/LargeFileChecksums.h"

#include <QDialog>
#include <QStringList>

class FileChooser;
class QAction;
class QPushButton;
class ReportList;
class TextProgressBar;

// Tallwick's one window (dialog 102): files with their checksums, added through the file
// dialog or by dropping them, removed by selection or all at once.
class CTallwickDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTallwickDlg(FileChooser &files, QWidget *parent = nullptr);
    ~CTallwickDlg() override;

    // Appends a row after the last one, numbered with the new row count; gives its index. The row
    // carries the file's format besides its name and checksum.
    int addFileRow(const FileRow &row, const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildControls();
    void setUpList();
    void addAccelerator();
    void addFiles(const QStringList &paths);
    void loadFiles();
    void removeFiles();
    void removeAll();
    void showAbout();
    void showRow(int index);
    void checksumArrived(quint64 id, const FileRow &row);
    void cancelPending(const QList<quint64> &ids);
    void renumber();
    void updateStates();

    FileChooser &files_;
    ReportList *list_ = nullptr;
    QPushButton *load_ = nullptr;
    QPushButton *remove_ = nullptr;
    QPushButton *removeAll_ = nullptr;
    TextProgressBar *progress_ = nullptr;
    QAction *about_ = nullptr;
    FileRowList rows_;
    LargeFileChecksums large_;
};
