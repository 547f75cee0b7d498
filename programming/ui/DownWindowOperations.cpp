/*
 * Starts the window's long operations on its worker thread. createOperationDialogs builds the
 * auto-option and read-master dialogs and wires their buttons, and the read-master dialog launches
 * its work through startOperation, as eraseAll does. startOperation resets the shared run state,
 * stop token and display before it hands the work to the worker along with the gate's ticket.
 */
#include "programming/ui/CDownWindow.h"

#include "programming/ui/CAutoRunSelect.h"
#include "programming/ui/CReadMasterDlg.h"
#include "jobs/JobRun.h"
#include "programming/DownloadEngine.h"
#include "programming/EraseAll.h"

#include <QPushButton>

void CDownWindow::createOperationDialogs()
{
    // Deleting the old dialogs also drops their button connections, so calling this again leaves
    // one dialog per button.
    delete autoRunSelect_;
    delete readMasterDlg_;
    autoRunSelect_ = new CAutoRunSelect(session_.settings, this);
    readMasterDlg_ = new CReadMasterDlg(
        session_, seams_, run_, bridge_,
        [this](OperationGate::Ticket ticket, std::function<void()> work) {
        startOperation(std::move(ticket), std::move(work));
        },
        this);
    connect(autoOptionSet_, &QPushButton::clicked, autoRunSelect_, &QDialog::exec);
    connect(readMaster_, &QPushButton::clicked, readMasterDlg_, &QDialog::exec);
}

void CDownWindow::startOperation(OperationGate::Ticket ticket, std::function<void()> work, const OpenedJob *job)
{
    device_ = session_.device;
    setRunJob(run_, job);
    run_.box = session_.box;
    // A fresh stop source for each run, so a stop asked of the last run doesn't end this one.
    stop_ = std::stop_source();
    run_.stop = stop_.get_token();
    display_.restart();
    worker_.start(std::move(ticket), [work = std::move(work)](std::stop_token) { work(); });
}

void CDownWindow::eraseAll()
{
    if (const auto refusal = deviceRefusal(session_.device)) {
        seams_.prompter.message(*refusal, session_.caption);
        return;
    }
    if (!seams_.prompter.askYes(QStringLiteral("Internal Flash Memory will be erased all. Continue?"),
                                session_.caption))
        return;
    // An empty ticket means another operation holds the gate, and nothing starts.
    OperationGate::Ticket ticket = session_.gate.tryEnter();
    if (!ticket)
        return;
    // Erasing programs nothing, so endRun doesn't count it.
    run_.options.checkProgram = 0;
    run_.operation = QStringLiteral("Erase All");
    for (QPushButton *b : {auto_, removeFiles_, removeAll_, program_, verify_, eraseAll_, blankCheck_})
        b->setEnabled(false);
    startOperation(std::move(ticket), [this] { eraseAllWorker(run_, device_); });
}
