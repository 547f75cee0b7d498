#pragma once

#include <QString>

#include <cstdint>
#include <cstdio>

// The packet trace: one line per driver call, appended to the file QUELLINK_SIM_TRACE names.
// Lines: "OPEN <selector> <result>", "CLOSE", "TX <bytes>", "RX <bytes>", "TX none", "RX none";
// bytes as lower-case two-digit hex separated by single blanks.
class Trace {
public:
    ~Trace() { stop(); }

    // Starts writing to `path`; an empty path turns the trace off.
    void start(const QString &path);
    void stop();
    bool active() const { return file_ != nullptr; }

    void open(int selector, int result);
    void close();
    void bytes(const char *direction, const uint8_t *data, int count);
    void none(const char *direction);

private:
    void write(const char *line, int length);

    std::FILE *file_ = nullptr;
};
