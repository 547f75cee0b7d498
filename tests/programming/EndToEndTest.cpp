#include "tests/shell/ShellFixture.h"

#include "programming/ui/DownWindowIds.h"
#include "kit/EndOnSignal.h"
#include "kit/ReportList.h"
#include "tests/support/KeyboardFocus.h"
#include "tests/support/ListInput.h"
#include "tests/support/RecordLines.h"
#include "tests/support/TestFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>

// The whole road: an image is selected, RUN loads it into the box, the download window opens
// and runs Program and Verify over two files, then a run with a failing PACK-3.
class EndToEnd : public ShellFixture {
protected:
    QString file(const QString &name, int size)
    {
        writeFile(dir.filePath(name), patternBytes(size));
        return dir.filePath(name);
    }
    QStringList socketTexts(QWidget *w)
    {
        QStringList texts;
        for (int socket = 0; socket < 7; ++socket)
            texts << findControl<QLabel>(w, socketLineId(socket))->text();
        return texts;
    }
    void runAndWait(QWidget *w, DownWindowId button)
    {
        findControl<QPushButton>(w, button)->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->session().gate.isBusy(); }, 30000));
        QCoreApplication::processEvents();
    }
    QString counters(QWidget *w)
    {
        QStringList values;
        for (DownWindowId id : {DownWindowId::Total, DownWindowId::Success, DownWindowId::Fail})
            values << findControl<QLabel>(w, id)->text();
        return values.join(',');
    }

    // Hands the download window to `work` once, as soon as RUN has opened it; `seen()` then holds.
    void whenTheDownloadWindowOpens(std::function<void(QWidget *)> work)
    {
        QObject::connect(&watcher_, &QTimer::timeout, [this, work = std::move(work)] {
            QWidget *modal = QApplication::activeModalWidget();
            if (seen_ || !modal || modal->objectName() != controlName(DownWindowId::Dialog))
                return;
            seen_ = true;
            work(modal);
        });
        watcher_.start(10);
    }
    bool seen() const { return seen_; }

    // What the operator does in the download window once it is open.
    void work(QWidget *w)
    {
        files.nextOpen = {file("boot.bin", 20000), file("app.bin", 1000)};
        findControl<QPushButton>(w, DownWindowId::LoadFiles)->click();
        auto *list = findControl<ReportList>(w, DownWindowId::List);
        typeIntoCell(list, 0, 2, "0");
        typeIntoCell(list, 1, 2, "2");

        runAndWait(w, DownWindowId::Program);
        EXPECT_EQ(socketTexts(w), QStringList(7, "Program Complete  → OK!"));
        findControl<QCheckBox>(w, DownWindowId::CheckSum)->setChecked(true);
        runAndWait(w, DownWindowId::Verify);
        EXPECT_EQ(socketTexts(w), QStringList(7, "Verify Complete  → OK!"));

        setScenario(
            R"({"latencyUs": 0, "faults": {"socketFaults": [{"socket": 3, "operation": "program", "address": 0}]}})");
        findControl<QPushButton>(w, DownWindowId::Reset)->click();
        runAndWait(w, DownWindowId::Program);
        const QLabel *pack3 = findControl<QLabel>(w, DownWindowId::Pack3);
        EXPECT_TRUE(pack3->text().endsWith("  → ERROR!")) << pack3->text().toStdString();
        EXPECT_EQ(pack3->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        EXPECT_EQ(counters(w), "7,6,1");
        static_cast<QDialog *>(w)->reject();
    }

    // The same window from the keyboard alone: the focus moves with Tab, each key goes where it is.
    void workFromTheKeyboard(QWidget *w)
    {
        ASSERT_TRUE(activate(w));
        files.nextOpen = {file("app.bin", 20000)};
        ASSERT_TRUE(tabTo(findControl<QPushButton>(w, DownWindowId::LoadFiles)));
        pressKey(Qt::Key_Space);
        auto *list = findControl<ReportList>(w, DownWindowId::List);
        ASSERT_EQ(list->rowCount(), 1);
        ASSERT_TRUE(tabTo(list));

        // One key a batch: from the list, then from Auto, where the focus is after each run.
        for (const char *counted : {"7,7,0", "14,14,0"}) {
            pressKey(Qt::Key_Return);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !window->session().gate.isBusy(); }, 30000));
            QCoreApplication::processEvents();
            EXPECT_EQ(counters(w), counted);
            EXPECT_EQ(socketTexts(w), QStringList(7, "Verify Complete  → OK!"));
            EXPECT_EQ(QApplication::focusWidget(), findControl<QPushButton>(w, DownWindowId::Auto));
        }
        pressKey(Qt::Key_Escape);
        EXPECT_TRUE(w->isVisible());
    }

private:
    QTimer watcher_;
    bool seen_ = false;
};

TEST_F(EndToEnd, ImageToProgrammedChips)
{
    setScenario(R"({"latencyUs": 0, "firmware": {"device": 5, "version": 258, "size": 4096}})");
    addImage("ORIOLE.bin", 0x0005, 0x0103, 4096);
    open();
    ASSERT_TRUE(initialised);

    whenTheDownloadWindowOpens([this](QWidget *modal) { work(modal); });
    control<QPushButton>(VarnelDlgId::Run)->click(); // RUN; the box runs 1.02, so the image is loaded first
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen() && !QApplication::activeModalWidget(); }, 60000));

    EXPECT_TRUE(
        prompter.texts().contains("Varnel의 버전은 1.02\r\nPC Program의 버전은 1.03\r\n업데이트 하시겠습니까?"));
    const QByteArray text = log();
    EXPECT_TRUE(text.contains("\r\nEND(☆). <Flash Verify> Process\r\n\r\n"));
    EXPECT_TRUE(text.contains("--------  Start File Download  --------\r\n"));
    EXPECT_TRUE(text.contains("\r\nSTART(☆). <Programming> Process\r\n"));
    EXPECT_TRUE(text.contains("\r\nSTART(☆). <Program Verify> Process\r\n"));
    EXPECT_TRUE(text.endsWith("\t ->  Exit Download!\r\n"));
}

// A keyboard-only operator's cycle: Tab to RUN and press it, reach Load Files in the empty
// window, then one Enter a batch; Esc does nothing, the close box closes.
TEST_F(EndToEnd, KeyboardOnlyProductionCycle)
{
    setScenario(R"({"latencyUs": 0, "firmware": {"device": 5, "version": 259, "size": 4096}})");
    addImage("ORIOLE.bin", 0x0005, 0x0103, 4096);
    open();
    ASSERT_TRUE(initialised);
    ASSERT_TRUE(activate(window.get()));

    whenTheDownloadWindowOpens([this](QWidget *modal) {
        workFromTheKeyboard(modal);
        modal->close();
    });
    auto *run = control<QPushButton>(VarnelDlgId::Run);
    ASSERT_TRUE(tabTo(run));
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen() && !QApplication::activeModalWidget(); }, 60000));
    EXPECT_EQ(prompter.texts().filter("Finish!!").size(), 2) << prompter.texts().join('\n').toStdString();
    ASSERT_TRUE(activate(window.get()));
    EXPECT_EQ(QApplication::focusWidget(), run) << "back on RUN for the next device";
}

// SIGTERM in the middle of a run ends Varnel as the close box does: the download window closes
// (the run stops, the counters are saved), then the main window (settings, link, the whole log).
TEST_F(EndToEnd, TerminationSignalEndsAsTheCloseBoxDoes)
{
    setScenario(R"({"latencyUs": 1000, "firmware": {"device": 5, "version": 259, "size": 4096}})");
    addImage("ORIOLE.bin", 0x0005, 0x0103, 4096);
    open();
    ASSERT_TRUE(initialised);
    endOnTerminationSignal(*window);

    whenTheDownloadWindowOpens([this](QWidget *modal) {
        files.nextOpen = {file("big.bin", 60000)};
        findControl<QPushButton>(modal, DownWindowId::LoadFiles)->click();
        findControl<QPushButton>(modal, DownWindowId::Program)->click();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return findControl<QLabel>(modal, DownWindowId::StepLine)->text().startsWith("Write: "); }, 30000));
        std::raise(SIGTERM);
    });
    control<QPushButton>(VarnelDlgId::Run)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen() && !window->isVisible(); }, 60000));

    QFile file(programPath() + " Log.txt");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().endsWith("\t +  Stopped: the download window was closed during the run!\r\n"
                                        "\t ->  Exit Download!\r\n"));
    QSettings stored(QSettings::NativeFormat, QSettings::UserScope, "Varnel PC Program of Morwell", "Varnel");
    // Saved as the window closed; the stopped run counted no chip.
    EXPECT_TRUE(stored.contains("PreviousSetValue/SumTotal"));
    EXPECT_EQ(stored.value("PreviousSetValue/SumTotal").toInt(), 0);
    EXPECT_EQ(stored.value("PreviousSetValue/SelectedDev").toInt(), 0);
    EXPECT_TRUE(stored.contains("Initialization/VertPos"));
    EXPECT_FALSE(window->session().gate.isBusy());

    // Its record is on disk too, ended as stopped, with no chip counted good or failed.
    const auto records = recordsIn(dir.filePath("records"));
    ASSERT_EQ(records.size(), 1);
    const QJsonObject &record = records[0];
    EXPECT_EQ(record["operation"].toString(), "Program");
    EXPECT_EQ(record["ending"].toString(), "stopped");
    EXPECT_EQ(
        record["box"].toObject(),
        (QJsonObject{
            {"serial", "SIM"}, {"number", 5}, {"name", "ORIOLE-128K"}, {"version", "1.03"}, {"simulated", true}}));
    EXPECT_EQ(record["totals"].toObject(), (QJsonObject{{"good", 0}, {"failed", 0}}));
}
