#pragma once

// The four entry points of the driver library Quellink. The program binds them by name;
// the box simulator exports them with exactly these signatures.
#ifdef _WIN32
#define QUELLINK_EXPORT __declspec(dllexport)
#else
#define QUELLINK_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
QUELLINK_EXPORT int OpenDevice(int selector); /* nonzero when the box is open */
QUELLINK_EXPORT int Write(unsigned char *buffer, int count, unsigned int *transferred, unsigned int timeoutMs);
QUELLINK_EXPORT int Read(unsigned char *buffer, int capacity, unsigned int *transferred, unsigned int timeoutMs);
QUELLINK_EXPORT void Close(void);
}

namespace quellink {
using OpenDeviceFn = int (*)(int);
using WriteFn = int (*)(unsigned char *, int, unsigned int *, unsigned int);
using ReadFn = int (*)(unsigned char *, int, unsigned int *, unsigned int);
using CloseFn = void (*)();

constexpr int kOpenSelector = 21;
constexpr unsigned int kTimeoutMs = 7000;
constexpr unsigned int kClearTimeoutMs = 100;
constexpr int kPacketSize = 64;
} // namespace quellink
