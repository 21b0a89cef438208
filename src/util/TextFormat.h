#pragma once
// Text formatting below the streams: printf into growing buffers and
// strings, console printing, substrings and the case-insensitive name hash.
// They hold no state and include no stream.

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>

// printf into a buffer that grows until the text fits: 1024 bytes on the
// stack first, the heap beyond. The text is never truncated.
class FormatBuffer {
public:
    static constexpr size_t kStackSize = 1024;

    // Returns the text's length, or -1 on an encoding error (no text).
    int Format(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
    const char* Data() const { return data_; }
    size_t Capacity() const { return size_; }

private:
    char stack_[kStackSize];
    std::unique_ptr<char[]> heap_;
    char* data_ = stack_;
    size_t size_ = kStackSize;
};

// vprintf to standard output; vprintf's result. Safe on any thread.
int ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

void StringAppendFormat(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void StringAppendFormatV(std::string& text, const char* format, va_list args) __attribute__((format(printf, 2, 0)));

// Characters [from, to) of source. A start past the end, or an end not after
// the start, gives the empty text; an end past the source stops there.
std::string ClipString(const std::string& source, size_t from, size_t to);

// h = h * 65599 + c over the bytes, where c is the byte taken as signed 8-bit
// with 'A'-'Z' lowered; 32-bit wrapping arithmetic.
uint32_t HashNameNoCase(const char* text);
