// The session is core that every front end owns: it links the platform, the link, the catalogue
// and the records, and nothing of ours above them.
#include <QFile>
#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

TEST(SessionLinks, NothingAbovePlatformLinkCatalogueAndRecords)
{
    QFile file(QStringLiteral(VARNEL_CORE_LINKS));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QHash<QString, QStringList> links;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            links.insert(QString::fromUtf8(line.left(colon)),
                         QString::fromUtf8(line.mid(colon + 1)).split(QLatin1Char(' '), Qt::SkipEmptyParts));
    }
    const QSet<QString> allowed{"varnel_session", "varnel_platform", "varnel_link", "varnel_catalogue",
                                "varnel_records"};
    ASSERT_EQ(QSet<QString>(links.keyBegin(), links.keyEnd()), allowed);
    EXPECT_TRUE(links["varnel_session"].contains("varnel_records"));
    // What every one of them links, directly: ours only from the set, no Qt that draws.
    for (auto it = links.cbegin(); it != links.cend(); ++it)
        for (const QString &library : it.value()) {
            EXPECT_TRUE(!library.startsWith("varnel_") || allowed.contains(library))
                << it.key().toStdString() << " links " << library.toStdString();
            EXPECT_TRUE(library != "Qt6::Widgets" && library != "Qt6::Gui")
                << it.key().toStdString() << " links " << library.toStdString();
        }
}
