#pragma once

// varnelctl's exit status, which test stands and scripts branch on.
enum class ExitStatus {
    Good = 0,          // every socket in use is good
    Failed = 1,        // at least one socket failed
    Usage = 2,         // usage or bad input, found before the box is touched
    Unreachable = 3,   // the box can't be reached or the link failed
    OtherFirmware = 4, // the box runs another device or version
    InUse = 5,         // another program holds the box: try again later
    OutputFailed = 6,  // the run ended well, but its result or progress couldn't be written
    Interrupted = 130, // SIGINT or SIGTERM stopped the run
};

// The JSON result's "result" text of a status.
inline const char *statusName(ExitStatus status)
{
    switch (status) {
    case ExitStatus::Good: return "good";
    case ExitStatus::Failed: return "failed";
    case ExitStatus::Usage: return "usage";
    case ExitStatus::Unreachable: return "unreachable";
    case ExitStatus::OtherFirmware: return "other-firmware";
    case ExitStatus::InUse: return "in-use";
    case ExitStatus::OutputFailed: return "output-failed";
    case ExitStatus::Interrupted: return "stopped";
    }
    return "failed";
}
