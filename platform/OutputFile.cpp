#include "platform/OutputFile.h"

#include <QFile>

#include <sys/stat.h>

namespace outputfile {

std::optional<QString> refusal(const QString &path)
{
    struct stat info = {};
    // Nothing to stat: either nothing is there yet, or the write itself fails and says so.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || S_ISREG(info.st_mode))
        return std::nullopt;
    const char *what = S_ISDIR(info.st_mode)    ? "a folder"
                       : S_ISFIFO(info.st_mode) ? "a named pipe (FIFO)"
                       : S_ISSOCK(info.st_mode) ? "a socket"
                       : S_ISCHR(info.st_mode)  ? "a character device"
                       : S_ISBLK(info.st_mode)  ? "a block device"
                                                : "something other than a file";
    return QStringLiteral("'%1' is %2, not a regular file, and is left as it is.").arg(path, QLatin1String(what));
}

} // namespace outputfile
