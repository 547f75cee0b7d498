#include "varnelctl/CommandResult.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

QJsonObject CommandResult::json() const
{
    QJsonObject object = fields;
    object.insert(QStringLiteral("command"), command);
    object.insert(QStringLiteral("result"), QString::fromLatin1(statusName(status)));
    object.insert(QStringLiteral("exitCode"), int(status));
    object.insert(QStringLiteral("messages"), QJsonArray::fromStringList(messages));
    return object;
}

void CommandResult::print(bool asJson) const
{
    if (asJson) {
        std::fputs(QJsonDocument(json()).toJson(QJsonDocument::Compact).constData(), stdout);
        std::fputc('\n', stdout);
    } else {
        for (const QString &line : summary)
            std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    }
    std::fflush(stdout);
}
