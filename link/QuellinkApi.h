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

/* Optional: a driver that reaches several boxes names them and opens one by serial. A driver
   without both entry points is one box, opened with OpenDevice. */
struct QuellinkBox {
    char serial[64];   /* zero-terminated */
    char location[64]; /* where the box sits, such as "USB 1-3.2"; zero-terminated, may be empty */
};
/* Fills at most `capacity` entries; gives how many boxes the driver reaches, which may be more,
   or a negative number when it can't tell. */
QUELLINK_EXPORT int ListBoxes(struct QuellinkBox *boxes, int capacity);
/* As OpenDevice, for the box with this serial; nonzero when it is open. */
QUELLINK_EXPORT int OpenBox(int selector, const char *serial);

/* Optional: nonzero when the driver plays boxes instead of reaching real ones, so that what the
   operator sees and what is recorded can say so. A driver without it reaches real boxes. */
QUELLINK_EXPORT int Simulated(void);
}

namespace quellink {
using OpenDeviceFn = int (*)(int);
using WriteFn = int (*)(unsigned char *, int, unsigned int *, unsigned int);
using ReadFn = int (*)(unsigned char *, int, unsigned int *, unsigned int);
using CloseFn = void (*)();
using ListBoxesFn = int (*)(QuellinkBox *, int);
using OpenBoxFn = int (*)(int, const char *);
using SimulatedFn = int (*)();

constexpr int kOpenSelector = 21;
constexpr unsigned int kTimeoutMs = 7000;
constexpr unsigned int kClearTimeoutMs = 100;
constexpr int kPacketSize = 64;
} // namespace quellink
