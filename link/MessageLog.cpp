#include "MessageLog.h"

#include <QFile>

#include <cstdarg>
#include <cstring>
#include <string>

MessageLog::~MessageLog()
{
    close();
}

QString MessageLog::pathFor(const QString &programPath)
{
    return programPath + QStringLiteral(" Log.txt");
}

bool MessageLog::open(const QString &path)
{
    std::lock_guard lock(mutex_);
    if (file_)
        std::fclose(file_);
    file_ = std::fopen(QFile::encodeName(path).constData(), "wb");
    return file_ != nullptr;
}

void MessageLog::close()
{
    std::lock_guard lock(mutex_);
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

bool MessageLog::isOpen() const
{
    std::lock_guard lock(mutex_);
    return file_ != nullptr;
}

void MessageLog::flush()
{
    std::lock_guard lock(mutex_);
    if (file_)
        std::fflush(file_);
}

void MessageLog::print(const char *format, ...)
{
    char limitedFormat[kMaxMessage + 1];
    const size_t formatLength = strnlen(format, kMaxMessage);
    std::memcpy(limitedFormat, format, formatLength);
    limitedFormat[formatLength] = '\0';

    char text[kMaxMessage + 1];
    va_list args;
    va_start(args, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int wanted = std::vsnprintf(text, sizeof text, limitedFormat, args);
#pragma GCC diagnostic pop
    va_end(args);
    if (wanted < 0)
        return;
    write(text, std::min<size_t>(size_t(wanted), kMaxMessage));
}

void MessageLog::dumpHex(const uint8_t *bytes, int count)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size_t(count) * 3 + 2);
    for (int i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
        text += ' ';
    }
    text += "\r\n";
    write(text.data(), std::min<size_t>(text.size(), kMaxMessage));
}

void MessageLog::write(const char *text, size_t size)
{
    std::lock_guard lock(mutex_);
    if (file_ && size > 0)
        std::fwrite(text, 1, size, file_);
}
