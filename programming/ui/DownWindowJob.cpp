#include "programming/ui/CDownWindow.h"

#include "jobs/JobFile.h"
#include "jobs/JobHashes.h"
#include "jobs/JobLayout.h"
#include "jobs/JobMaking.h"
#include "kit/ReportList.h"
#include "kit/TextProgressBar.h"
#include "programming/DownloadList.h"
#include "programming/RunOptionsStore.h"

#include <QCheckBox>
#include <QPushButton>

void CDownWindow::showJob()
{
    const OpenedJob &opened = *lockedJob_;
    QStringList refusals;
    for (const JobFile &file : opened.job.files) {
        const int row = rows_.size();
        addPath(opened.pathOf(file), refusals);
        if (file.sector && rows_.size() > row)
            rows_.setStartSector(row, *file.sector);
    }
    reorder();
    // The job opened with these files checked: one unreadable now is told, and its run refused.
    if (!refusals.isEmpty())
        seams_.prompter.message(QStringLiteral("Download File is refused!\r\n\r\n")
                                    + refusals.join(QStringLiteral("\r\n")),
                                session_.caption);
    filesLoaded_ = rows_.size() > 0;
    total_->setTextVisible(filesLoaded_);
    setListButtons(filesLoaded_);
    checksum_->setChecked(opened.job.checkSum);
    display_.setChecksumWanted(opened.job.checkSum);
    setWindowTitle(downloadlist::windowTitle(device_) + QStringLiteral(" — Job: ") + opened.job.name);
    setLockedControls();
}

void CDownWindow::setLockedControls()
{
    const bool free = !lockedJob_;
    // Disabled rather than hidden, so the operator sees what the job fixed.
    for (QWidget *w : std::initializer_list<QWidget *>{loadFiles_, autoOptionSet_, checksum_, list_})
        w->setEnabled(free);
    setAcceptDrops(free);
    // The job is the whole run: Program alone would skip its verify.
    if (!free)
        for (QPushButton *b : {removeFiles_, removeAll_, blankCheck_, program_, verify_, eraseAll_})
            b->setEnabled(false);
}

void CDownWindow::jobRun()
{
    const OpenedJob &opened = *lockedJob_;
    // A device the catalogue doesn't describe has no flash to lay the files out on.
    std::optional<QString> refusal = deviceRefusal(session_.device);
    // Files on a server can change while the window stays open: none changed since reaches a chip.
    if (!refusal)
        refusal = jobChangedRefusal(opened);
    if (!refusal)
        refusal = checkJobLayout(opened.job, opened.folder, FlashGeometry::of(session_.device));
    if (refusal) {
        seams_.prompter.message(*refusal, session_.caption, Prompter::Icon::Warning);
        return;
    }
    startDownloadRun(QStringLiteral("Auto"), opened.job.steps, &opened);
}

void CDownWindow::saveAsJob()
{
    QString path = seams_.files.saveFile(QStringLiteral("Save as Job"), QString(),
                                         QStringLiteral("Job files(*%1)").arg(kJobFileSuffix));
    if (path.isEmpty())
        return;
    // Other job files may share the folder; only those named so.
    if (!path.endsWith(kJobFileSuffix))
        path += kJobFileSuffix;
    JobRequest request{path, QString(), imageFile_, {}, loadRunOptions(session_.settings), checksum_->isChecked()};
    for (int row = 0; row < rows_.size(); ++row) {
        const DownloadEntry &entry = rows_.at(row);
        if (entry.enabled)
            request.files.push_back(
                {entry.path, entry.placedByFile() ? std::nullopt : std::optional<int>(entry.startSector)});
    }
    const auto made = makeJob(request);
    const std::optional<QString> refusal =
        std::holds_alternative<Job>(made) ? writeJob(path, std::get<Job>(made)) : std::get<QString>(made);
    if (refusal)
        seams_.prompter.message(*refusal, session_.caption, Prompter::Icon::Warning);
}
