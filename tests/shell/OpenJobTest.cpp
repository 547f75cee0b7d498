/*
 * Drives Open Job on the main window against the simulated box and checks what the download window
 * showed while it was open. SetUp installs a watcher that snapshots each download dialog into seen
 * and rejects it at once, so a test waits with opens() for the expected number of snapshots and
 * then inspects them. Jobs come from the fixture's addJob and are opened either through the menu
 * action, with a queued file-dialog answer, or directly through openJobFile.
 */
#include "tests/shell/ShellFixture.h"

#include "programming/ui/DownWindowIds.h"
#include "tests/support/RecordLines.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QTest>

// Open Job in the main window: the job's image selected, then the download window locked to it,
// as RUN opens it.
class OpenJob : public ShellFixture {
protected:
    // What the download window showed when it opened, before it is closed.
    struct Seen {
        // Caption of the download dialog, which carries the job's name after the image's name and
        // version.
        QString title;
        // False while the window is locked to the job's image; a window opened by RUN has it
        // enabled.
        bool loadFilesEnabled = false;
        // Main-window device list text while the dialog is up; during a job it is a temporary job
        // entry, not an image name.
        QString selection;
    };

    void SetUp() override
    {
        ShellFixture::SetUp();
        // The watcher ignores every modal but the download dialog, so other modals are left for
        // the fixture to handle.
        watchModalDialogs([this](QDialog *modal) {
            if (modal->objectName() != controlName(DownWindowId::Dialog))
                return;
            // Read before reject(), because the job entry in the device list is gone once the
            // dialog closes.
            seen << Seen{modal->windowTitle(), findControl<QWidget>(modal, DownWindowId::LoadFiles)->isEnabled(),
                         control<QComboBox>(VarnelDlgId::DeviceSelection)->currentText()};
            modal->reject();
        });
        // The box reports device 5, version 259 (0x0103), which matches the image and the jobs, so
        // no loading or question comes before the window.
        setScenario(R"({"latencyUs": 0, "firmware": {"device": 5, "version": 259, "size": 4096}})");
        addImage("ORIOLE.bin", 0x0005, 0x0103, 64);
    }

    void openJobThroughTheMenu(const QString &path)
    {
        // Queues the path the next file dialog returns, so the menu action opens that job without
        // a real dialog.
        files.nextOpen = {path};
        findControl<QAction>(window.get(), VarnelDlgId::OpenJob)->trigger();
    }
    bool opens(qsizetype windows)
    {
        // Both conditions are needed: the snapshot count alone could be reached while the window
        // is still working the job.
        return QTest::qWaitFor([&] { return seen.size() == windows && !window->busy(); }, 20000);
    }
    QComboBox *selection() { return control<QComboBox>(VarnelDlgId::DeviceSelection); }

    QList<Seen> seen;
};

TEST_F(OpenJob, SelectsTheJobsImageOpensTheLockedWindowAndLeavesItWhenItCloses)
{
    const QString job = addJob(0x0005, 0x0103);
    open();
    openJobThroughTheMenu(job);
    ASSERT_TRUE(opens(1));
    EXPECT_EQ(seen[0].title, " ★ Chip Programmer for [ORIOLE-128K] - Version 1.03 — Job: Line A");
    EXPECT_FALSE(seen[0].loadFilesEnabled);
    // The job's entry replaces the image name while its window is open.
    EXPECT_EQ(seen[0].selection, "device — Job: Line A");
    EXPECT_TRUE(log().contains("Load Binary File Name = " + dir.filePath("job/device.img").toUtf8()));
    EXPECT_EQ(prompter.texts(), QStringList{});

    // Closed, the job is left: the operator's image is selected again and RUN opens a free window.
    EXPECT_EQ(selection()->count(), 1);
    EXPECT_EQ(selection()->currentText(), "ORIOLE");
    control<QPushButton>(VarnelDlgId::Run)->click();
    ASSERT_TRUE(opens(2));
    EXPECT_EQ(seen[1].title, " ★ Chip Programmer for [ORIOLE-128K] - Version 1.03");
    EXPECT_TRUE(seen[1].loadFilesEnabled);
}

// A box running another version is loaded with the job's image, from the job's folder.
TEST_F(OpenJob, ABoxRunningAnotherVersionIsLoadedWithTheJobsImage)
{
    // 258 is 0x0102, older than the job's image 0x0103, so opening the job loads the image first.
    setScenario(R"({"latencyUs": 0, "firmware": {"device": 5, "version": 258, "size": 4096}})");
    const QString job = addJob(0x0005, 0x0103);
    open();
    window->openJobFile(job);
    ASSERT_TRUE(opens(1));
    EXPECT_EQ(seen[0].title, " ★ Chip Programmer for [ORIOLE-128K] - Version 1.03 — Job: Line A");
    // Exactly one record, of the loading; opening the window itself adds none.
    const auto records = recordsIn(dir.filePath("records"));
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0]["operation"].toString(), "Firmware Loading");
    EXPECT_EQ(records[0]["ending"].toString(), "finished");
}

TEST_F(OpenJob, ARefusedJobIsToldAndOpensNothing)
{
    const QString job = addJob(0x0005, 0x0103);
    // Removing one of the job's files is enough for the job to be refused.
    ASSERT_TRUE(QFile::remove(dir.filePath("job/app.bin")));
    open();
    openJobThroughTheMenu(job);
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].startsWith("Job 'Line A' refused: ")) << prompter.texts()[0].toStdString();
    EXPECT_TRUE(seen.isEmpty());
    // A refused job never reaches the box.
    EXPECT_TRUE(simulated.requests().isEmpty());
    EXPECT_EQ(selection()->count(), 1);
    EXPECT_EQ(selection()->currentText(), "ORIOLE");
}

// A job naming its box runs there alone: chosen without a question, refused when Varnel works another.
TEST_F(OpenJob, AJobThatNamesItsBoxRunsOnlyOnThatBox)
{
    ASSERT_TRUE(simulated.setBoxes({"SIM-A", "SIM-B"}));
    setScenario(R"({"latencyUs": 0, "firmware": {"device": 5, "version": 259, "size": 4096}})");
    // The job names SIM-B, so with two boxes connected no choice question is asked.
    const QString job = addJob(0x0005, 0x0103, "SIM-B");
    open();
    window->openJobFile(job);
    ASSERT_TRUE(opens(1));
    EXPECT_EQ(prompter.texts(), QStringList{});
    EXPECT_EQ(simulated.requests("SIM-B"), QStringList{"f0 00"});
    EXPECT_TRUE(simulated.requests("SIM-A").isEmpty());

    window.reset();
    // VARNEL_BOX is read when the window opens, so it is removed again only after openJobFile.
    qputenv("VARNEL_BOX", "SIM-A");
    open();
    window->openJobFile(job);
    qunsetenv("VARNEL_BOX");
    EXPECT_EQ(prompter.texts(), QStringList{"This job runs only on box SIM-B, but Varnel works box SIM-A.\r\n"
                                            "Start Varnel for box SIM-B to run it."});
    // Still the one window from the first part: the refusal opened nothing and sent nothing to
    // either box.
    EXPECT_EQ(seen.size(), 1);
    EXPECT_TRUE(simulated.requests("SIM-A").isEmpty());
    EXPECT_EQ(simulated.requests("SIM-B"), QStringList{"f0 00"});
}
