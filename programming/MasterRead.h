#pragma once

#include "catalogue/CurrentDevice.h"
#include "programming/RunContext.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// Why a read of `length` bytes from `start` is refused before anything is sent; nothing when it
// may start.
std::optional<QString> masterReadRefusal(uint32_t start, uint32_t length, const CurrentDevice &device);

// Reads `length` bytes of the MASTER chip from `start` into `destination`, which holds exactly
// that many, after checking the MASTER chip's ids. `progress` gets the read bar's values. The
// ending reports a failure, closes the link and hands the code to `ended` (Finished for a good
// read).
void masterReadWorker(RunContext &run, const CurrentDevice &device, uint32_t start, uint32_t length,
                      uint8_t *destination, const std::function<void(int)> &progress,
                      const std::function<void(ExchangeResult)> &ended);

// Bytes first to last (inclusive) of `data` as "%02X " groups; empty outside the data.
QString hexGroupsText(const QByteArray &data, qint64 first, qint64 last);
