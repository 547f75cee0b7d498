#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// What a device operation did, kept as one line of JSON per run. Format 2 added `id` and
// `station`; format 1 lines lack them and stay readable.
struct RunRecord {
    static constexpr int kFormat = 2;

    struct Device {
        int number = 0;
        QString name;
        QString version;
        // The box's serial when its driver names boxes; an image has none.
        QString serial = {};
        // The driver played the box: nothing real was programmed.
        bool simulated = false;
    };
    struct File {
        QString path;
        qint64 size = 0;
        int startSector = 0;
        uint32_t checksum = 0;
    };
    struct Range {
        uint32_t first = 0;
        uint32_t last = 0;
    };
    // Unfinished: the run was stopped while the chip was being worked on; what it holds is unknown.
    enum class Result { Good, Failed, Unfinished, NotRun };
    // The first byte a read back of a failed chunk found unlike the file.
    struct Difference {
        uint32_t address = 0;
        uint8_t expected = 0;
        uint8_t read = 0;

        // What the bits suggest: flash programs by clearing bits, so a bit still set that the file
        // clears was not programmed, and a bit cleared that the file sets was not erased first.
        QString verdict() const;
    };
    // Whether a failed chunk was read back, and what it showed.
    enum class ReadBack { NotRead, Unreadable, AsFile, Differs };
    struct Socket {
        bool inUse = false;
        std::optional<int> chipId;
        Result result = Result::NotRun;
        QString failedStep;
        std::optional<Range> range;
        std::optional<uint32_t> checksum;
        ReadBack readBack = ReadBack::NotRead;
        std::optional<Difference> firstDifference{};
    };
    enum class Ending { Finished, Failed, Stopped, Refused };
    // The production job a run carried out: its name and the SHA-256 of its file as run.
    struct Job {
        QString name;
        QString sha256;

        bool operator==(const Job &) const = default;
    };

    // Unique among every station's records: the line database's key.
    QString id;
    // The station that kept it: its setting, else its host name.
    QString station;
    QDateTime start;
    QDateTime end;
    QString varnelVersion;
    QString login;
    QString operation;
    QJsonObject options;
    std::optional<Device> image;
    std::optional<Device> box;
    std::optional<Job> job;
    QList<File> files;
    QList<Socket> sockets;
    qint64 bytes = 0;
    Ending ending = Ending::Finished;

    // One line of compact JSON ending in '\n'.
    QByteArray toLine() const;
};

// A device as records and varnelctl's results show it: {"number", "name", "version"}.
QJsonObject deviceJson(const RunRecord::Device &device);
// The box as records and varnelctl's results show it: {"serial", "number", "name", "version",
// "simulated"}, the serial null for a driver of one box.
QJsonObject boxJson(const RunRecord::Device &box);

// How a run ended, as the record names it.
QString endingText(RunRecord::Ending ending);
