// Reading a 64 MB Intel HEX text into its image must run at 200 MB/s of text or more.
#include "bench/support/BestTime.h"
#include "firmware-file/DownloadImage.h"

#include <QByteArray>

#include <cstdio>

namespace {

// Target size of the text, 64 × 2^20 = 67,108,864 bytes; the generator stops short of it, and the
// extra 128 reserved bytes leave room for the last lines.
constexpr qsizetype kTextBytes = qsizetype(64) << 20;

// 32-byte data records from 0x08000000 up, with an extended address record at every 64 KB.
QByteArray hexText()
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    QByteArray text;
    text.reserve(kTextBytes + 128);
    uint8_t record[4 + 32 + 1];
    // Sums the first `count` bytes, stores the negated sum as the checksum after them, then writes
    // ':' and count + 1 bytes as two uppercase digits each, ending with CRLF. A data record (count
    // 36) thus takes 1 + 74 + 2 = 77 characters.
    const auto put = [&](int count) {
        uint8_t sum = 0;
        for (int i = 0; i < count; ++i)
            sum = uint8_t(sum + record[i]);
        record[count] = uint8_t(-sum);
        text.append(':');
        for (int i = 0; i <= count; ++i)
            text.append(kDigits[record[i] >> 4]).append(kDigits[record[i] & 15]);
        text.append("\r\n");
    };
    for (uint32_t address = 0x08000000u; text.size() < kTextBytes - 96; address += 32) {
        // The address record carries the upper 16 bits, since data records hold only the lower 16;
        // it also comes first, at 0x08000000.
        if ((address & 0xFFFF) == 0) {
            record[0] = 2, record[1] = 0, record[2] = 0, record[3] = 4;
            record[4] = uint8_t(address >> 24), record[5] = uint8_t(address >> 16);
            put(6);
        }
        record[0] = 32, record[1] = uint8_t(address >> 8), record[2] = uint8_t(address), record[3] = 0;
        for (int i = 0; i < 32; ++i)
            record[4 + i] = uint8_t(address * 7 + uint32_t(i) * 13);
        put(36);
    }
    text.append(":00000001FF\r\n");
    return text;
}

} // namespace

int main()
{
    const QByteArray text = hexText();
    bool loaded = true;
    const double seconds = bestTime(5, [&] {
        // Once a parse is refused, the && skips the later ones, and loaded stays false.
        loaded = loaded
                 && firmware::parse(text, firmware::Format::Hex, QStringLiteral("bench.hex")).result
                        == firmware::Loaded::Result::Loaded;
    });
    if (!loaded) {
        std::fprintf(stderr, "the benchmark's HEX text was refused\n");
        return 1;
    }
    // Bytes of text per second in units of 2^20; 64 MB parsed in 0.25 s gives 256.
    std::printf("hexfile.parse.mbps %.0f MB/s >=200\n", double(text.size()) / double(1 << 20) / seconds);
    return 0;
}
