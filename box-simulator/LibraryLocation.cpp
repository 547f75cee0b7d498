/*
 * Asks the dynamic loader which file holds this function and returns that file's folder, or an
 * empty string.
 */
#include "box-simulator/LibraryLocation.h"

#include <QFileInfo>

#include <dlfcn.h>

QString libraryFolder()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&libraryFolder), &info) || !info.dli_fname)
        return {};
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}
