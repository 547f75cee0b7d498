#include "records/RecordKeeper.h"

#include "platform/ProductVersion.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

RecordKeeper::RecordKeeper(QString folder) : book_(std::move(folder)) {}

QString RecordKeeper::loginName()
{
    passwd entry{};
    passwd *found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return qEnvironmentVariable("USER");
}

void RecordKeeper::sign(RunRecord &record)
{
    record.varnelVersion = productVersionText();
    record.login = loginName();
}

std::optional<QString> RecordKeeper::keep(RunRecord record)
{
    sign(record);
    const auto error = book_.append(record);
    if (!error || failureReported_.exchange(true))
        return std::nullopt;
    return error;
}
