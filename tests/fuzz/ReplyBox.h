#pragma once

#include <QByteArray>

#include <cstdint>

// A driver library whose replies come from a fuzz input, bound by the program's own binding.
//
// The script is read from the front. Every Read takes one control byte c:
//   0xFF       the read fails;
//   otherwise  min(c & 0x7F, 64) bytes arrive; with c & 0x80 the first of them is the opcode of
//              the last request (so replies echo it without the fuzzer guessing it) and the
//              others come from the script, as far as it goes.
// A Write whose next control byte is 0xFE takes it and fails. Once the script has run out every
// Read fails, so every operation comes to an end.
//
// The rest of the reader's buffer is set to `fill`: two runs with different fills behave alike
// unless something reads past what arrived.
//
// With `answerIdentity`, Get Device Name & Version is answered as device 0, version 0.00 without
// taking from the script: the operations ask it first, and the fuzzer's bytes go to their replies.
namespace replybox {
void load(const QByteArray &script, uint8_t fill, bool answerIdentity = false);
// Every request written since the last load, back to back, each led by its size byte.
QByteArray requests();
} // namespace replybox
