#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <bit>
#include <cstdint>
#include <mutex>
#include <vector>

// The box has one MASTER socket (0) and six PACK sockets (1 to 6).
constexpr int kSocketSlots = 7;

inline QString socketName(int socket)
{
    return socket == 0 ? QStringLiteral("MASTER") : QStringLiteral("PACK-%1").arg(socket);
}

// A display colour as (red, green, blue).
struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    friend bool operator==(const Rgb &, const Rgb &) = default;
};

namespace colours {
constexpr Rgb kSocketIdle{135, 205, 250};
constexpr Rgb kSocketIdentified{0, 0, 205};
constexpr Rgb kFailed{255, 0, 0};
} // namespace colours

// Which steps a run performs; each is 0 or 1 as the settings store them.
struct RunOptions {
    int checkBlank = 0;
    int checkProgram = 1;
    int checkVerify = 1;
    int checkErase = 1;
    int checkEraseAll = 0;

    bool anySet() const { return checkBlank || checkProgram || checkVerify || checkErase || checkEraseAll; }
    static RunOptions only(int RunOptions::*step)
    {
        RunOptions options{0, 0, 0, 0, 0};
        options.*step = 1;
        return options;
    }
};

struct TallyCounts {
    uint32_t total = 0;
    uint32_t success = 0;
    uint32_t fail = 0;
    friend bool operator==(const TallyCounts &, const TallyCounts &) = default;
};

// One socket's chips since Reset, and which of its last five failed (bit 0 the latest). A
// socket where most of them failed wants looking at more than its chips do.
struct SocketYield {
    static constexpr uint8_t kRecentMask = 0x1F;
    static constexpr int kFailuresToCheck = 3;

    uint32_t good = 0;
    uint32_t failed = 0;
    uint8_t recentFailures = 0;

    void add(bool chipGood)
    {
        ++(chipGood ? good : failed);
        recentFailures = uint8_t(((recentFailures << 1) | (chipGood ? 0 : 1)) & kRecentMask);
    }
    bool needsCheck() const { return std::popcount(unsigned(recentFailures & kRecentMask)) >= kFailuresToCheck; }
    friend bool operator==(const SocketYield &, const SocketYield &) = default;
};
using SocketYields = std::array<SocketYield, kSocketSlots>;

// Chips programmed, still good at the end of a run, and failed, in all and per socket. A run's
// worker counts while the window may reset, so every access is locked.
class ResultTally {
public:
    TallyCounts counts() const
    {
        std::lock_guard lock(mutex_);
        return counts_;
    }
    void set(const TallyCounts &counts)
    {
        std::lock_guard lock(mutex_);
        counts_ = counts;
    }
    SocketYields yields() const
    {
        std::lock_guard lock(mutex_);
        return yields_;
    }
    void setYields(const SocketYields &yields)
    {
        std::lock_guard lock(mutex_);
        yields_ = yields;
    }
    // Counts the chips of sockets 0 to `sockets` - 1, socket i good when good[i].
    TallyCounts add(int sockets, const std::array<bool, kSocketSlots> &good)
    {
        std::lock_guard lock(mutex_);
        for (int i = 0; i < sockets; ++i) {
            const bool chipGood = good[size_t(i)];
            ++counts_.total;
            ++(chipGood ? counts_.success : counts_.fail);
            yields_[size_t(i)].add(chipGood);
        }
        return counts_;
    }

private:
    mutable std::mutex mutex_;
    TallyCounts counts_;
    SocketYields yields_{};
};

// The enabled files of the download list in run order (ascending start sector).
struct DownloadJob {
    QStringList paths;
    std::vector<int> startSectors;

    int size() const { return int(paths.size()); }
    void clear()
    {
        paths.clear();
        startSectors.clear();
    }
    void append(const QString &path, int startSector)
    {
        paths << path;
        startSectors.push_back(startSector);
    }
};
