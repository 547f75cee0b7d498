#pragma once

#include <QByteArray>

#include <cstdint>

// Intel HEX and S-record lines with their checksums, to build small record files in tests.
namespace recordfiles {

inline QByteArray hexRecord(uint8_t type, uint16_t offset, const QByteArray &data)
{
    QByteArray bytes;
    bytes.append(char(data.size())).append(char(offset >> 8)).append(char(offset)).append(char(type)).append(data);
    uint8_t sum = 0;
    for (const char b : bytes)
        sum = uint8_t(sum + uint8_t(b));
    bytes.append(char(uint8_t(-sum)));
    return ':' + bytes.toHex().toUpper() + "\r\n";
}

// type 1, 2 or 3 (and 5 to 9) with the matching address width.
inline QByteArray srecRecord(int type, uint32_t address, const QByteArray &data)
{
    static constexpr int kAddressBytes[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};
    const int width = kAddressBytes[type];
    QByteArray bytes;
    bytes.append(char(width + data.size() + 1));
    for (int i = width - 1; i >= 0; --i)
        bytes.append(char(address >> (8 * i)));
    bytes.append(data);
    uint8_t sum = 0;
    for (const char b : bytes)
        sum = uint8_t(sum + uint8_t(b));
    bytes.append(char(uint8_t(~sum)));
    return 'S' + QByteArray::number(type) + bytes.toHex().toUpper() + "\n";
}

// A whole Intel HEX file placing `image` at `base`, 16 bytes a record.
inline QByteArray hexFile(uint32_t base, const QByteArray &image)
{
    QByteArray text;
    uint32_t upper = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < image.size(); i += 16) {
        const uint32_t address = base + uint32_t(i);
        if (address >> 16 != upper) {
            upper = address >> 16;
            text += hexRecord(4, 0, QByteArray::fromHex(QByteArray::number(upper, 16).rightJustified(4, '0')));
        }
        text += hexRecord(0, uint16_t(address), image.mid(i, 16));
    }
    return text + hexRecord(1, 0, {});
}

// A whole S-record file (S3 records, S7 end) placing `image` at `base`.
inline QByteArray srecFile(uint32_t base, const QByteArray &image)
{
    QByteArray text = srecRecord(0, 0, "test");
    for (qsizetype i = 0; i < image.size(); i += 32)
        text += srecRecord(3, base + uint32_t(i), image.mid(i, 32));
    return text + srecRecord(7, base, {});
}

} // namespace recordfiles
