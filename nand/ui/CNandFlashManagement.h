#pragma once

#include "nand/NandJob.h"
#include "nand/NandOperations.h"
#include "nand/NandState.h"
#include "nand/ui/NandWindowView.h"

#include "link/Exchange.h"
#include "platform/GuiBridge.h"
#include "platform/WindowSeams.h"
#include "platform/WorkerThread.h"

#include <QDialog>

#include <array>
#include <atomic>
#include <memory>

class Session;
class CBadBlkList;
class CReadNdFlash;
class MaskedField;
class QCheckBox;
class QLineEdit;
class QPushButton;
class ResultLabel;
class TextProgressBar;

// The NAND management window: what the box reports of the NAND, up to three download files
// with their start blocks, the FAT start block, and the six NAND operations on workers.
// Its NandState and file choices outlive each showing.
class CNandFlashManagement : public QDialog {
    Q_OBJECT
public:
    CNandFlashManagement(Session &session, WindowSeams seams, QWidget *parent);
    ~CNandFlashManagement() override;

    const NandState &state() const { return state_; }
    bool operationRunning() const { return running_; }

    // NandView on the GUI thread.
    void setStatusText(const QString &text);
    void resetProgressBar();
    void setProgressValue(int percent);
    void showInformation(const QString &deviceName, int32_t blockSize, int32_t totalBlocks);
    void showBadBlockCount(int32_t count);
    void showFatStartBlock(int32_t block);
    void showBlockReadView(std::shared_ptr<const uint8_t[]> data, int64_t size);
    void showBadBlockList(int32_t count, const std::vector<int32_t> &blocks);
    void restoreControls(NandView::Restore kind);

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildControls();
    void initialise();
    void applyRowRule(int row);
    void applyFatRule();
    void setOperationControlsEnabled(bool enabled);
    void chooseFile(int row);
    void showFileSize(int row);
    NandInputs readInputs() const;

    void onRefresh();
    void onReadBadBlocks();
    void onDownload();
    void onErase();
    void onEraseAll();
    void onReadBlocks();
    // Runs `operation` on the worker, which keeps the operation's ticket until it ends; its record
    // begins now.
    void start(OperationGate::Ticket ticket, NandOperation operation);
    // Closes the link and stops a running operation; the worker touches nothing afterwards.
    void stopOperation();
    // False when an operation runs and the operator wants it to go on.
    bool mayStop();

    Session &session_;
    WindowSeams seams_;
    NandState state_;
    GuiBridge *bridge_;
    Exchange exchange_;
    NandWindowView view_;
    std::unique_ptr<CReadNdFlash> readView_;
    CBadBlkList *badList_;

    QLineEdit *deviceName_, *totalBlocks_, *blockSize_, *badBlockCount_, *fatStart_;
    QPushButton *readBadBlock_, *refresh_;
    std::array<QPushButton *, 3> openFile_{};
    std::array<QLineEdit *, 3> fileName_{};
    std::array<QCheckBox *, 3> fileCheck_{};
    std::array<MaskedField *, 3> startBlock_{};
    std::array<QLineEdit *, 3> fileSize_{};
    MaskedField *fatField_;
    QCheckBox *fatCheck_;
    QPushButton *download_;
    MaskedField *eraseFirst_, *eraseLast_;
    QPushButton *erase_, *eraseAll_;
    MaskedField *readFirst_, *readCount_;
    QPushButton *readBlock_;
    ResultLabel *status_;
    TextProgressBar *progress_;

    std::atomic<bool> running_{false};
    // Last: stopped and joined before anything it uses goes away.
    WorkerThread worker_;
};
