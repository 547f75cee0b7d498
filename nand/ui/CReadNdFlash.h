#pragma once

#include "kit/HexView.h"

#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <memory>

class FileChooser;

class Prompter;
class QLineEdit;
class QVBoxLayout;

// The block read view: the blocks read shown as a hex dump, a selection copied as text and
// all the bytes saved to a file. One object per showing of the NAND window; each showing of
// the view gets a fresh hex dump.
class CReadNdFlash : public QDialog {
    Q_OBJECT
public:
    CReadNdFlash(Prompter &prompter, FileChooser &files, QString caption, QWidget *parent);

    // Shows the bytes modally; returns when the view is closed. The view shares the bytes
    // while it shows them.
    void showData(std::shared_ptr<const uint8_t[]> data, int64_t size);
    // Prepares the view without showing it (tests drive it from here).
    void setData(std::shared_ptr<const uint8_t[]> data, int64_t size);

    void copySelection();
    void saveAs();

    HexView *hexView() const { return hexView_; }
    const QByteArray &lastCopied() const { return copied_; }

private:
    Prompter &prompter_;
    FileChooser &files_;
    QString caption_;
    QVBoxLayout *layout_;
    QPointer<HexView> hexView_;
    QLineEdit *savedName_;
    std::shared_ptr<const uint8_t[]> data_;
    int64_t size_ = 0;
    QByteArray copied_;
};
