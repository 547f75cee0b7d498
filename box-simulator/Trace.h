#pragma once

#include <QString>

#include <cstdint>
#include <cstdio>

// The packet trace: one line per driver call, appended to the file QUELLINK_SIM_TRACE names.
// Lines: "OPEN <selector> <result>", "CLOSE", "TX <bytes>", "RX <bytes>", "TX none", "RX none";
// bytes as lower-case two-digit hex separated by single blanks. A driver that knows why a call
// failed names the reason after a blank at the end of the line.
class Trace {
public:
    ~Trace() { stop(); }

    // Starts writing to `path`; an empty path turns the trace off.
    void start(const QString &path);
    void stop();
    bool active() const { return file_ != nullptr; }

    void open(int selector, int result, const char *error = nullptr);
    void close();
    void bytes(const char *direction, const uint8_t *data, int count, const char *error = nullptr);
    void none(const char *direction, const char *error = nullptr);

private:
    // Writes `line` (no line end yet), the reason when there is one, and the line end.
    void write(const char *line, int length, const char *error = nullptr);

    std::FILE *file_ = nullptr;
};
