#pragma once

#include <QString>

// The tooltip of one byte of a hex view, from a format whose codes are: %R the offset in
// hexadecimal, %H %D %O %B the byte in hexadecimal, decimal, octal and binary, %A the byte as a
// character, %n a line break, %t a tab, %% a percent sign. Other characters are kept as they are.
QString hexToolTipText(const QString &format, qint64 offset, int offsetDigits, unsigned char byte, QChar unprintable);

// The character a hex view shows for a byte: printable ASCII as itself, anything else as unprintable.
QChar hexDisplayChar(unsigned char byte, QChar unprintable);
