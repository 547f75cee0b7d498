#include "platform/MappedFileRead.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <csetjmp>
#include <csignal>
#include <mutex>
#include <vector>

#include <sys/mman.h>

namespace mappedfile {
namespace {
// The window being read on this thread, if any; the handler jumps back only for a fault in it.
constexpr qint64 kStreamBlock = 64 * 1024;

thread_local sigjmp_buf *activeJump = nullptr;
thread_local const unsigned char *activeBegin = nullptr;
thread_local const unsigned char *activeEnd = nullptr;
struct sigaction previousAction;

void onBusError(int signal, siginfo_t *info, void *)
{
    const auto *address = static_cast<const unsigned char *>(info->si_addr);
    if (activeJump && address >= activeBegin && address < activeEnd)
        siglongjmp(*activeJump, 1);
    // Not ours: the faulting access runs again under the handler that was there before.
    sigaction(signal, &previousAction, nullptr);
}

void installHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action = {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &previousAction);
    });
}

// A file that reports no size may still have content (/proc, /sys), which only reading finds.
Result streamed(QFile &file, Reader reader, void *context)
{
    std::vector<unsigned char> block(kStreamBlock);
    qint64 done = 0;
    for (;;) {
        const qint64 got = file.read(reinterpret_cast<char *>(block.data()), kStreamBlock);
        if (got < 0)
            return Result::Failed;
        done += got;
        if (!reader(block.data(), size_t(got), done, done, context))
            return Result::Stopped;
        if (got == 0)
            return Result::Done;
    }
}

// False when the window vanished under the reader.
bool readGuarded(const unsigned char *bytes, size_t size, qint64 done, qint64 total, Reader reader, void *context,
                 bool &goOn)
{
    sigjmp_buf jump;
    if (sigsetjmp(jump, 1) != 0) {
        activeJump = nullptr;
        return false;
    }
    activeBegin = bytes;
    activeEnd = bytes + size;
    activeJump = &jump;
    goOn = reader(bytes, size, done, total, context);
    activeJump = nullptr;
    return true;
}
} // namespace

Result read(const QString &path, Reader reader, void *context, qint64 window)
{
    // A pipe or device could block or never end.
    if (!QFileInfo(path).isFile())
        return Result::Failed;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result::Failed;
    installHandler();
    const qint64 total = file.size();
    if (total == 0)
        return streamed(file, reader, context);
    for (qint64 offset = 0; offset < total; offset += window) {
        const qint64 length = std::min(window, total - offset);
        uchar *bytes = file.map(offset, length);
        if (!bytes)
            return Result::Failed;
        // Page tables filled in one call rather than a fault per page; a failure here is only slower.
        madvise(bytes, size_t(length), MADV_POPULATE_READ);
        bool goOn = true;
        const bool intact = readGuarded(bytes, size_t(length), offset + length, total, reader, context, goOn);
        file.unmap(bytes);
        if (!intact)
            return Result::Failed;
        if (!goOn)
            return Result::Stopped;
    }
    return Result::Done;
}

} // namespace mappedfile
