/*
 * Writes the packet trace. start opens the file for appending, and each call formats one line in a
 * stack buffer and passes it to write, which adds the optional reason and the line end. With no
 * file open, lines are still formatted but nothing is written.
 */
#include "box-simulator/Trace.h"

#include <QFile>

void Trace::start(const QString &path)
{
    stop();
    if (!path.isEmpty())
        file_ = std::fopen(QFile::encodeName(path).constData(), "ab");
}

void Trace::stop()
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

void Trace::open(int selector, int result, const char *error)
{
    char line[48];
    write(line, std::snprintf(line, sizeof line, "OPEN %d %d", selector, result), error);
}

void Trace::close()
{
    write("CLOSE", 5);
}

void Trace::bytes(const char *direction, const uint8_t *data, int count, const char *error)
{
    static const char kHex[] = "0123456789abcdef";
    // Room for the direction plus at most 64 bytes of three characters each, so longer packets are
    // cut to their first 64 bytes.
    char line[8 + 3 * 64];
    int length = std::snprintf(line, sizeof line, "%s", direction);
    for (int i = 0; i < count && i < 64; ++i) {
        line[length++] = ' ';
        line[length++] = kHex[data[i] >> 4];
        line[length++] = kHex[data[i] & 0xF];
    }
    write(line, length, error);
}

void Trace::none(const char *direction, const char *error)
{
    char line[16];
    write(line, std::snprintf(line, sizeof line, "%s none", direction), error);
}

// Flushed per line so the trace is complete whenever someone reads it.
void Trace::write(const char *line, int length, const char *error)
{
    // length <= 0 also covers snprintf reporting an error.
    if (!file_ || length <= 0)
        return;
    std::fwrite(line, 1, size_t(length), file_);
    if (error)
        std::fprintf(file_, " %s", error);
    std::fputc('\n', file_);
    std::fflush(file_);
}
