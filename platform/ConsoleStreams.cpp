#include "platform/ConsoleStreams.h"

#include <csignal>

namespace consolestreams {

void ignoreBrokenPipe()
{
    std::signal(SIGPIPE, SIG_IGN);
}

bool written(std::FILE *stream)
{
    // The stream's error indicator stays set from the first failed write on.
    return std::fflush(stream) == 0 && !std::ferror(stream);
}

} // namespace consolestreams
