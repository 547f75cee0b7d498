#pragma once

#include <cstdint>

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
