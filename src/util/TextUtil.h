#pragma once
// Small text helpers: console printing, formatted appending, substrings,
// whole-block base64, the C header dump of a byte block and the
// case-insensitive name hash. They hold no state.

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class StreamBase;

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

// vprintf to standard output; vprintf's result.
struct VfsFile;

int ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// To the standard output with no file, to a real file, and nowhere for an
// archive entry (archives are read-only).
void PrintfToFileOrConsole(VfsFile* file, const char* format, ...) __attribute__((format(printf, 2, 3)));

void StringAppendFormat(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void StringAppendFormatV(std::string& text, const char* format, va_list args) __attribute__((format(printf, 2, 0)));

// Characters [from, to) of source. A start past the end, or an end not after
// the start, gives the empty text; an end past the source stops there.
std::string ClipString(const std::string& source, size_t from, size_t to);

// out = the base64 text of the bytes; empty for length 0.
void EncodeBase64String(std::string& out, const void* data, uint32_t length);
// Decodes base64 text into buffer, at most size bytes (fewer when the text
// holds fewer).
void DecodeBase64String(std::string_view text, void* buffer, uint32_t size);

// Writes the bytes as a C array definition with its size macro, columns
// bytes per line (a columns of 0 counts as 1).
void WriteCHeader(StreamBase& stream, const char* name, const void* data, uint32_t size, uint32_t columns);

// h = h * 65599 + c over the bytes, where c is the byte taken as signed 8-bit
// with 'A'-'Z' lowered; 32-bit wrapping arithmetic.
uint32_t HashNameNoCase(const char* text);
