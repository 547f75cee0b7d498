#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

// The box has one MASTER socket (0) and six PACK sockets (1 to 6).
constexpr int kSocketSlots = 7;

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

// Chips programmed, still good at the end of a run, and failed. A run's worker counts while
// the window may reset, so every access is locked.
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
    TallyCounts add(uint32_t chips, uint32_t good)
    {
        std::lock_guard lock(mutex_);
        counts_.total += chips;
        counts_.success += good;
        counts_.fail += chips - good;
        return counts_;
    }

private:
    mutable std::mutex mutex_;
    TallyCounts counts_;
};

// The enabled files of the download list in run order (ascending start sector). The run fills
// in each file's checksum when it starts, from the bytes it will program, so a file changed
// after it was listed is checked against what it holds now.
struct DownloadJob {
    QStringList paths;
    std::vector<int> startSectors;
    std::vector<uint32_t> checksums;

    int size() const { return int(paths.size()); }
    void clear()
    {
        paths.clear();
        startSectors.clear();
        checksums.clear();
    }
    void append(const QString &path, int startSector)
    {
        paths << path;
        startSectors.push_back(startSector);
        checksums.push_back(0);
    }
};
