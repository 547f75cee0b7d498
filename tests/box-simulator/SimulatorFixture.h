#pragma once

#include "tests/equipment/SimulatedBoxEnvironment.h"
#include "link/LinkDriver.h"

#include <QByteArray>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

using Bytes = std::vector<uint8_t>;

// A request: opcode, length byte, payload.
Bytes request(uint8_t opcode, const Bytes &payload = {});
Bytes u32(uint32_t value);
Bytes join(std::initializer_list<Bytes> parts);

// Each test gets its own scenario, state folder and trace file in a temporary folder and
// drives the simulator through the program's own driver binding.
class SimulatorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the scenario; the simulator reads it at the next OpenDevice.
    void writeScenario(const QByteArray &json);
    // Close, then OpenDevice(21), as every operation of the program starts.
    bool open();
    // One request written and one reply read; empty when either call failed.
    Bytes exchange(const Bytes &packet);
    Bytes exchange(const LinkDriver &driver, const Bytes &packet);
    QStringList traceLines() const;
    QString statePath(const QString &name) const;

    // Writes an image into the box with the wire of a firmware update and closes the box;
    // true when every step was accepted and every byte read back equal.
    bool loadFirmware(const LinkDriver &driver, const QByteArray &image);

    // The library of the build, bound once per process like the program binds it.
    static const LinkDriver &driver();
    // Another load of the library, from a copy, so it starts with nothing in memory.
    LinkDriver &freshLoad();

    SimulatedBoxEnvironment box_{"{}"};

private:
    std::vector<std::unique_ptr<LinkDriver>> extraLoads_;
};

// A firmware image for a device and version: header, then a counting body.
QByteArray firmwareImage(uint16_t device, uint16_t version, int size);
