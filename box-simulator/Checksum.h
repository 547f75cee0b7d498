#pragma once

#include <cstddef>
#include <cstdint>

// The checksum the program shows for a file: the CRC-32 register (reflected 0xEDB88320,
// start 0xFFFFFFFF) without the final inversion. A socket answers Verify End with it.
uint32_t fileChecksum(const uint8_t *data, size_t size);
