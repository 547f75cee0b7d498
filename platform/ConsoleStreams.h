#pragma once

#include <cstdio>

// Standard output and error of a command-line program, which a reader may close (`| head -1`) or
// a full disk refuse: a write that fails then never ends the program, it is only remembered.
namespace consolestreams {

// Writes to a pipe whose reader is gone fail instead of ending the process with SIGPIPE.
void ignoreBrokenPipe();

// Flushes `stream`: true when every write to it so far went through.
bool written(std::FILE *stream);

} // namespace consolestreams
