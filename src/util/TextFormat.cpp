/*
 * Implements the printf helpers on FormatBuffer, which retries vsnprintf into larger buffers until
 * the text fits, plus the substring and name-hash helpers.
 */
#include "util/TextFormat.h"

#include <cstdio>

int FormatBuffer::Format(const char* format, va_list args)
{
    bool sizedToText = false;
    for (;;) {
        va_list attempt;
        // Each attempt formats from a fresh copy, since vsnprintf consumes the list it is given.
        va_copy(attempt, args);
        const int r = std::vsnprintf(data_, size_, format, attempt);
        va_end(attempt);
        if (r < 0)
            return -1;
        const size_t needed = size_t(r) + 1;  // the formatter reports the full length
        // From 1024 bytes: r 1023 fails the fit (1024 is not below 1024) and doubles the buffer to
        // 2048; r 3000 gives a buffer of 3001, which the second pass accepts as sized to the text.
        if (needed < size_ || (sizedToText && needed == size_))
            return r;
        // A text that fills the buffer exactly, or nearly, doubles it; a longer
        // one gets a buffer of its own size.
        sizedToText = size_t(r) > size_;
        size_ = sizedToText ? needed : size_ * 2;
        heap_.reset(new char[size_]);
        data_ = heap_.get();
    }
}

int ConsolePrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int r = std::vprintf(format, args);
    va_end(args);
    return r;
}

void StringAppendFormatV(std::string& text, const char* format, va_list args)
{
    FormatBuffer buffer;
    const int r = buffer.Format(format, args);
    if (r > 0)
        text.append(buffer.Data(), size_t(r));
}

void StringAppendFormat(std::string& text, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    StringAppendFormatV(text, format, args);
    va_end(args);
}

std::string ClipString(const std::string& source, size_t from, size_t to)
{
    if (from >= source.size() || to <= from)
        return std::string();
    return source.substr(from, to - from);
}

uint32_t HashNameNoCase(const char* text)
{
    uint32_t h = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        // A byte 0xE9 counts as -23, which adds 2^32 - 23 in the wrapped sum.
        int c = static_cast<signed char>(*p);
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        h = h * 65599u + uint32_t(c);
    }
    return h;
}
