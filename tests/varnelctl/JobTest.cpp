#include "tests/varnelctl/CtlFixture.h"

#include "tests/support/RecordFiles.h"

#include <QCryptographicHash>
#include <QJsonArray>

#include <functional>

// A job folder beside the box's image: ORIOLE-128K 1.02, as the simulated box runs (16 KB sectors,
// 128 KB flash), a binary for sector 2 and a HEX file at 0x100.
class VarnelctlJob : public CtlFixture {
protected:
    void SetUp() override
    {
        CtlFixture::SetUp();
        QDir().mkpath(dir.filePath("job/fw"));
        image("job/fw/oriole.bin", 0x0005, 0x0102);
        file("job/app.bin", 1000);
        file("job/boot.hex", recordfiles::hexFile(0x100, patternBytes(200)));
    }

    QString job() const { return dir.filePath("job/line.job"); }

    static QString sha256Of(const QString &path)
    {
        return QString::fromLatin1(QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256).toHex());
    }

    Ended create(const QStringList &options = {})
    {
        return run(QStringList{"job", "create", "-o", job(), "--image", dir.filePath("job/fw/oriole.bin"), "--json"}
                   << options << dir.filePath("job/app.bin@2") << dir.filePath("job/boot.hex"));
    }
};

// The job made, run, and named in the record of the run; the run sends what program sends.
TEST_F(VarnelctlJob, CreatedJobRunsAndItsRecordNamesIt)
{
    const Ended created = create({"--name", "Line C", "--checksum"});
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();
    const QJsonObject made = created.json()["job"].toObject();
    EXPECT_EQ(made["name"].toString(), "Line C");
    EXPECT_EQ(made["sha256"].toString(), sha256Of(job()));

    const Ended ran = run({"run", job(), "--json", "--quiet"});
    ASSERT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    const QJsonObject named{{"name", "Line C"}, {"sha256", made["sha256"]}};
    EXPECT_EQ(ran.json()["job"].toObject(), named);
    const QList<QJsonObject> kept = records();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0]["job"].toObject(), named);
    EXPECT_EQ(kept[0]["operation"].toString(), "Auto");
    EXPECT_EQ(kept[0]["files"].toArray().size(), 2);
    const QStringList jobRequests = simulated.requests();

    simulated.useNewState();
    const qsizetype before = simulated.requests().size();
    const Ended programmed =
        run({"program", "--checksum", "--quiet", dir.filePath("job/app.bin@2"), dir.filePath("job/boot.hex")});
    ASSERT_EQ(programmed.exitCode, 0) << programmed.err.toStdString();
    EXPECT_EQ(simulated.requests().mid(before), jobRequests);
    EXPECT_EQ(records().last()["job"], QJsonValue::Null);
}

// A file changed, gone or added after the job was made ends the run before the box is asked
// anything, naming the file.
TEST_F(VarnelctlJob, ChangedMissingOrExtraFilesAreRefusedBeforeTheBox)
{
    ASSERT_EQ(create().exitCode, 0);
    const std::pair<std::function<void()>, const char *> cases[] = {
        {[&] { file("job/app.bin", 1001); }, "'app.bin' changed since the job was made"},
        {[&] { QFile::remove(dir.filePath("job/fw/oriole.bin")); }, "'fw/oriole.bin' is missing"},
        {[&] { file("job/fw/oriole-old.bin", 10); }, "'fw/oriole-old.bin' is in the job's folder but not in the job"},
    };
    for (const auto &[change, reason] : cases) {
        const QByteArray jobFolder = readFile(dir.filePath("job/app.bin"));
        change();
        const Ended ran = run({"run", job(), "--json"});
        EXPECT_EQ(ran.exitCode, 2) << reason;
        EXPECT_TRUE(ran.json()["error"].toString().contains(reason)) << ran.json()["error"].toString().toStdString();
        EXPECT_TRUE(simulated.traceLines().isEmpty()) << reason;
        EXPECT_TRUE(records().isEmpty()) << reason;
        writeFile(dir.filePath("job/app.bin"), jobFolder);
        QFile::remove(dir.filePath("job/fw/oriole-old.bin"));
        image("job/fw/oriole.bin", 0x0005, 0x0102);
    }
}

// A bad job file is refused whole with the file and the reason; nothing reaches the box.
TEST_F(VarnelctlJob, BadJobFilesEndWithTwoNamingTheFileAndWhy)
{
    ASSERT_EQ(create().exitCode, 0);
    const QJsonObject good = QJsonDocument::fromJson(readFile(job())).object();
    const auto withFiles = [&good](const QJsonArray &files) {
        QJsonObject edited = good;
        edited["files"] = files;
        return QJsonDocument(edited).toJson();
    };
    const QJsonObject app = good["files"].toArray()[0].toObject();
    file("job/late.bin", 1000);
    const auto late = [&](int sector) {
        return QJsonObject{
            {"path", "late.bin"}, {"sector", sector}, {"sha256", sha256Of(dir.filePath("job/late.bin"))}};
    };
    QJsonObject versionTwo = good;
    versionTwo["job"] = 2;

    const std::pair<QByteArray, const char *> cases[] = {
        {"{\"job\": 1, \"name\": ", "not valid JSON"},
        {QJsonDocument(versionTwo).toJson(), "unknown job format version 2"},
        {withFiles({}), "it names no files"},
        {withFiles(QJsonArray{app, late(2)}), "refused: 'late.bin' starts at sector 2, inside the file before it"},
        {withFiles(QJsonArray{app, late(8)}), "refused: 'late.bin' starts at sector 8, past the last one (7)"},
    };
    QFile::remove(dir.filePath("job/boot.hex"));
    for (const auto &[content, reason] : cases) {
        writeFile(job(), content);
        const Ended ran = run({"run", job(), "--json"});
        EXPECT_EQ(ran.exitCode, 2) << reason;
        const QString error = ran.json()["error"].toString();
        EXPECT_TRUE(error.contains(reason)) << error.toStdString();
        EXPECT_TRUE(simulated.requests().isEmpty()) << reason;
    }
    writeFile(job(), withFiles(QJsonArray{app, late(7)}));
    EXPECT_EQ(run({"run", job(), "--quiet"}).exitCode, 0);
}
