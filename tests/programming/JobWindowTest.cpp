/*
 * Tests the download window locked to a job: what it shows and disables, the run Auto makes and
 * the record it keeps, the refusal of a job that changed after it was opened, and Save as Job. The
 * fixture writes folder.job to line.job and opens it with openJob, which returns an OpenedJob or a
 * refusal text. It then locks a new window to the job as Open Job does. Runs go to the simulated
 * box through the window's buttons or straight through downloadWorker. Each test then reads the
 * prompter, the box's requests, the kept records and the log.
 */
#include "tests/programming/JobWindowRun.h"
#include "tests/programming/SimulatedWindowFixture.h"

#include "jobs/JobFile.h"
#include "jobs/JobHashes.h"
#include "jobs/JobRun.h"
#include "programming/DownloadEngine.h"
#include "tests/programming/RecordingDisplay.h"
#include "kit/ReportList.h"
#include "programming/RunOptionsStore.h"
#include "tests/jobs/JobFolder.h"
#include "tests/support/ListInput.h"
#include "tests/support/RecordLines.h"
#include "tests/support/TestFiles.h"

#include <QCheckBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <functional>
#include <vector>

// The download window locked to a job: a job folder of its own (an image, app.bin at sector 2,
// boot/boot.hex at 0x1000, the checksum compared) beside the simulated box.
class JobWindowTest : public SimulatedWindowFixture {
protected:
    QString jobPath() const { return folder.path("line.job"); }
    // writeJob gives no text on success; any text it gives fails the test here.
    void writeTheJob() { ASSERT_EQ(writeJob(jobPath(), folder.job), std::nullopt); }
    // The window as Open Job leaves it.
    void lockTo(const QString &path)
    {
        auto opened = openJob(path);
        // On a refusal, the failure shows openJob's text.
        ASSERT_TRUE(std::holds_alternative<OpenedJob>(opened)) << std::get<QString>(opened).toStdString();
        window = std::make_unique<CDownWindow>(session, seams);
        window->lockToJob(std::get<OpenedJob>(std::move(opened)));
        window->show();
    }
    ReportList *list() { return control<ReportList>(DownWindowId::List); }
    QCheckBox *checksum() { return control<QCheckBox>(DownWindowId::CheckSum); }
    // The names of the given controls that are enabled, compared to an empty list or counted.
    QStringList enabledOf(const std::vector<DownWindowId> &ids)
    {
        QStringList names;
        for (DownWindowId id : ids)
            if (control(id)->isEnabled())
                names << controlName(id);
        return names;
    }

    JobFolder folder;
    // Controls a locked window disables, each of which could change the job's files or steps; the
    // usable ones stay enabled.
    const std::vector<DownWindowId> locked = {
        DownWindowId::LoadFiles,     DownWindowId::RemoveFiles, DownWindowId::RemoveAll,  DownWindowId::List,
        DownWindowId::AutoOptionSet, DownWindowId::CheckSum,    DownWindowId::BlankCheck, DownWindowId::Program,
        DownWindowId::Verify,        DownWindowId::EraseAll};
    const std::vector<DownWindowId> usable = {DownWindowId::Auto, DownWindowId::Reset, DownWindowId::RunHistory,
                                              DownWindowId::SaveAsJob};
};

TEST_F(JobWindowTest, LockedWindowShowsTheJobAndDisablesWhatWouldChangeIt)
{
    writeTheJob();
    lockTo(jobPath());
    EXPECT_EQ(window->windowTitle(), " ★ Chip Programmer for [ORIOLE-128K] - Version 1.02 — Job: Controller rev C");
    // In run order: the HEX file's data starts in sector 0, the binary at its sector 2.
    ASSERT_EQ(list()->rowCount(), 2);
    EXPECT_EQ(list()->text(0, CDownWindow::ColName), "boot.hex");
    // The HEX file's sector comes from its address 0x1000, which falls in sector 0, so it runs
    // first though the job lists app.bin first.
    EXPECT_EQ(list()->text(0, CDownWindow::ColSector), "0");
    EXPECT_EQ(list()->text(0, CDownWindow::ColPath), folder.path("boot/boot.hex"));
    EXPECT_EQ(list()->text(1, CDownWindow::ColName), "app.bin");
    EXPECT_EQ(list()->text(1, CDownWindow::ColSector), "2");
    EXPECT_TRUE(checksum()->isChecked());
    EXPECT_EQ(enabledOf(locked), QStringList{});
    EXPECT_EQ(enabledOf(usable).size(), qsizetype(usable.size()));
    // Load Files is disabled but still shown.
    EXPECT_TRUE(control(DownWindowId::LoadFiles)->isVisible());
    // Files dropped on the window are no part of the job.
    window->addFiles({file("extra.bin", QByteArray(100, 'x'))});
    EXPECT_EQ(list()->rowCount(), 2);

    // Closing the window leaves the job: opened again, it is free.
    window->reject();
    window->show();
    EXPECT_EQ(window->windowTitle(), " ★ Chip Programmer for [ORIOLE-128K] - Version 1.02");
    EXPECT_EQ(list()->rowCount(), 0);
    EXPECT_FALSE(checksum()->isChecked());
    // The free window enables these six again; controlName gives each control's name.
    EXPECT_EQ(enabledOf({DownWindowId::LoadFiles, DownWindowId::List, DownWindowId::AutoOptionSet,
                         DownWindowId::CheckSum, DownWindowId::BlankCheck, DownWindowId::EraseAll}),
              (QStringList{"1011", "1010", "1041", "1096", "1029", "1032"}));
}

TEST_F(JobWindowTest, AJobRunProgramsItsFilesAndItsRecordNamesTheJob)
{
    writeTheJob();
    // Opens and locks the job, presses Auto and returns after the run ends, with the window still
    // open.
    window = runJobInWindow(*this, jobPath());
    ASSERT_TRUE(window);
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].startsWith("Finish!!\r\n")) << prompter.texts()[0].toStdString();
    auto records = recordsIn(box.filePath("records"));
    ASSERT_EQ(records.size(), 1);
    const QJsonObject &record = records[0];
    EXPECT_EQ(record["operation"].toString(), "Auto");
    EXPECT_EQ(record["ending"].toString(), "finished");
    // The record holds the job's name and the SHA-256 of line.job as it was when run.
    EXPECT_EQ(record["job"].toObject(),
              (QJsonObject{{"name", "Controller rev C"}, {"sha256", *fileSha256(jobPath())}}));
    // checksum is on because the job compares the checksum.
    EXPECT_EQ(record["options"].toObject(), (QJsonObject{{"blankCheck", false},
                                                         {"checksum", true},
                                                         {"erase", true},
                                                         {"eraseAll", false},
                                                         {"program", true},
                                                         {"verify", true}}));
    // Files are recorded in run order, boot.hex first.
    EXPECT_EQ(record["files"][0]["path"].toString(), folder.path("boot/boot.hex"));
    EXPECT_EQ(record["files"][1]["path"].toString(), folder.path("app.bin"));
    EXPECT_EQ(record["files"][1]["startSector"].toInt(), 2);
    EXPECT_EQ(record["totals"].toObject(), (QJsonObject{{"good", 7}, {"failed", 0}}));

    // The next free run names no job.
    window->reject();
    window->show();
    // nextOpen sets what the next Load Files dialog returns.
    files.nextOpen = {folder.path("app.bin")};
    button(DownWindowId::LoadFiles)->click();
    button(DownWindowId::Program)->click();
    waitForRun();
    records = recordsIn(box.filePath("records"));
    ASSERT_EQ(records.size(), 2);
    EXPECT_TRUE(records[1]["job"].isNull());
}

// Whatever changed after the job was opened, Auto tells why and nothing reaches the box.
TEST_F(JobWindowTest, AJobThatNoLongerHoldsIsRefusedBeforeAnythingGoesToTheBox)
{
    const struct {
        const char *what;
        std::function<void(JobFolder &)> made;    // before the job file is written
        std::function<void(JobFolder &)> changed; // after the window opened it
        QString says;
    } cases[] =
        {
            {"a file changed", [](JobFolder &) {},
             [](JobFolder &f) { writeFile(f.path("app.bin"), patternBytes(1499)); },
             "Job 'Controller rev C' refused: "},
            {"the job file changed", [](JobFolder &) {},
             [](JobFolder &f) {
        // Appending a newline changes the job file's bytes, so they no longer match the job that
        // was opened.
        QFile job(f.path("line.job"));
        ASSERT_TRUE(job.open(QIODevice::Append));
        job.write("\n");
             },
             "Job 'Controller rev C' refused: its job file"},
            {"a file past the flash", [](JobFolder &f) { f.job.files[0].sector = 8; }, [](JobFolder &) {}, "app.bin"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh window and prompter, and restores app.bin's sector and its
        // 1500 bytes, since earlier cases changed both.
        window.reset();
        prompter.clear();
        folder.job.files[0].sector = 2;
        writeFile(folder.path("app.bin"), patternBytes(1500));
        // made runs before the job is written, so a bad layout is part of the job itself; changed
        // runs after lockTo, once the job has opened.
        c.made(folder);
        writeTheJob();
        lockTo(jobPath());
        c.changed(folder);
        button(DownWindowId::Auto)->click();
        waitForRun();
        ASSERT_EQ(prompter.texts().size(), 1);
        EXPECT_TRUE(prompter.texts()[0].contains(c.says)) << prompter.texts()[0].toStdString();
        // No request reached the box and no record was kept, as the refusal comes before the run;
        // Auto is enabled again.
        EXPECT_EQ(requests(), QStringList{});
        EXPECT_EQ(recordsIn(box.filePath("records")).size(), 0);
        EXPECT_TRUE(button(DownWindowId::Auto)->isEnabled());
    }
}

// A file swapped after Auto's check but before the run read it is refused once read, before
// anything goes to the box: the bytes the run holds are not the job's.
TEST_F(JobWindowTest, AFileSwappedBeforeTheRunReadItIsRefusedOnceRead)
{
    writeTheJob();
    // Done by hand instead of through the window, so app.bin can change after the job was opened
    // and before downloadWorker reads it.
    auto opened = openJob(jobPath());
    ASSERT_TRUE(std::holds_alternative<OpenedJob>(opened));
    RecordingDisplay display;
    ResultTally tally;
    RunContext run(driver, log, prompter, "Varnel", display, tally, records);
    run.options = RunOptions{0, 1, 1, 1, 0};
    run.operation = "Auto";
    run.box = session.box;
    // setRunJob ties the run to the opened job, so downloadWorker checks the bytes it reads
    // against the job's.
    setRunJob(run, &std::get<OpenedJob>(opened));
    writeFile(folder.path("app.bin"), patternBytes(1499));
    DownloadJob files;
    files.append(folder.path("boot/boot.hex"), 0);
    files.append(folder.path("app.bin"), 2);
    // The worker reads the 1499-byte app.bin, finds it differs from the job's and refuses before
    // sending anything.
    downloadWorker(run, files, device);

    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].contains("'app.bin' changed since the job was made"))
        << prompter.texts()[0].toStdString();
    EXPECT_TRUE(logText().contains("Job is refused! <- Job 'Controller rev C' refused: 'app.bin' changed"));
    EXPECT_EQ(requests(), QStringList{});
    // Unlike a refusal at Auto's check, this one comes from a run that started, so a record is
    // kept, ending "refused" and naming the job.
    const auto kept = recordsIn(box.filePath("records"));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0]["ending"].toString(), "refused");
    EXPECT_EQ(kept[0]["job"]["name"].toString(), "Controller rev C");
}

TEST_F(JobWindowTest, SaveAsJobWritesTheEnabledRowsAsAJobThatOpens)
{
    // A free window; the image file set here becomes the saved job's image.
    open();
    window->setImageFile(folder.path("firmware/device.img"));
    EXPECT_EQ(button(DownWindowId::SaveAsJob)->accessibleName(), "Save as Job");
    files.nextOpen = {folder.path("app.bin"), folder.path("boot/boot.hex"), file("off.bin", QByteArray(5, 'o'))};
    button(DownWindowId::LoadFiles)->click();
    // Row 0, app.bin, is given sector 2; row 2, off.bin, is unticked, so the saved job leaves it
    // out.
    typeIntoCell(list(), 0, CDownWindow::ColSector, "2");
    clickCheckBox(list(), 2, CDownWindow::ColEn, false);
    // Ticks the checksum, saved as checkSum true.
    checksum()->click();
    files.nextSave = folder.path("saved.job");
    button(DownWindowId::SaveAsJob)->click();
    // No prompt means the save went through.
    EXPECT_EQ(prompter.texts(), QStringList{});

    auto opened = openJob(folder.path("saved.job"));
    ASSERT_TRUE(std::holds_alternative<OpenedJob>(opened)) << std::get<QString>(opened).toStdString();
    const Job &saved = std::get<OpenedJob>(opened).job;
    // The job is named after its file, saved.job.
    EXPECT_EQ(saved.name, "saved");
    EXPECT_EQ(saved.image, folder.job.image);
    // The saved files equal the job the folder was made with: app.bin at sector 2 and boot.hex,
    // without the unticked row.
    EXPECT_EQ(saved.files, folder.job.files);
    // The steps are the run options stored in the settings.
    EXPECT_EQ(saved.steps, loadRunOptions(settings));
    EXPECT_TRUE(saved.checkSum);

    // A file outside the job's folder can't travel with it: told, and nothing written.
    files.nextOpen = {file("elsewhere.bin", QByteArray(10, 'e'))};
    button(DownWindowId::LoadFiles)->click();
    files.nextSave = folder.path("refused.job");
    // The list still holds the earlier rows and now elsewhere.bin, which lies outside the folder
    // where refused.job would be.
    button(DownWindowId::SaveAsJob)->click();
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].contains("outside the job's folder")) << prompter.texts()[0].toStdString();
    EXPECT_FALSE(QFile::exists(folder.path("refused.job")));
}
