// Archive streams have no C file under them, so each conversion first
// collects its characters into a token with a scanner of its own, seeks back
// over what it read too far, and hands the token to sscanf with that
// conversion's own format text.

#include "vfs/VfsScanf.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

enum class ScanKind { Char, Decimal, Float, Octal, String, Unsigned, Hex, Literal, Unknown };

struct ScanDirective {
    bool suppress = false;
    int width = -1;
    ScanKind kind = ScanKind::Literal;
    size_t length = 0;               // format characters the element takes
    const char* formatText = nullptr;  // at the '%'; null for literals and %s
    const char* literal = nullptr;
};

bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(int c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

ScanKind KindOfLetter(char letter, bool longModifier)
{
    switch (letter) {
    case 'e': case 'f': case 'g': case 'E': case 'G': return ScanKind::Float;
    case 'x': case 'X': return ScanKind::Hex;
    case 'd': return ScanKind::Decimal;
    case 'o': return ScanKind::Octal;
    case 'u': return ScanKind::Unsigned;
    case 'c': return longModifier ? ScanKind::Unknown : ScanKind::Char;
    case 's': return longModifier ? ScanKind::Unknown : ScanKind::String;
    default: return ScanKind::Unknown;
    }
}

// An 'l' before a numeric conversion is passed on to sscanf ("%lf" stores a
// double); a conversion the scanner does not know ends the scan.
bool ParseDirective(const char* at, ScanDirective& d)
{
    if (*at == '\0')
        return false;
    d = ScanDirective();
    if (*at != '%') {
        d.literal = at;
        while (at[d.length] != '\0' && at[d.length] != '%')
            ++d.length;
        return true;
    }
    const char* q = at + 1;
    if (*q == '*') {
        d.suppress = true;
        ++q;
    }
    if (IsDigit(*q)) {
        d.width = 0;
        for (; IsDigit(*q); ++q)
            d.width = d.width < 100000000 ? d.width * 10 + (*q - '0') : d.width;
    }
    const bool longModifier = *q == 'l';
    if (longModifier)
        ++q;
    d.kind = KindOfLetter(*q, longModifier);
    if (d.kind == ScanKind::Unknown)
        return true;
    d.length = size_t(q - at) + 1;
    d.formatText = d.kind == ScanKind::String ? nullptr : at;
    return true;
}

class TokenScanner {
public:
    explicit TokenScanner(VfsFile* file) : file_(file) { token_.reserve(1024); }

    const std::string& Token() const { return token_; }
    void Clear() { token_.clear(); }

    // Appends the byte read (a NUL for the end) and returns it (NUL for the end).
    int ReadTokenChar()
    {
        const int c = file_ ? VfsGetc(file_) : -1;
        token_ += c == -1 ? '\0' : char(c);
        return c == -1 ? 0 : c;
    }

    // Numeric conversions skip leading white space, as fscanf does.
    void SkipSpace()
    {
        if (!file_)
            return;
        int c;
        while (IsSpace(c = VfsGetc(file_))) {
        }
        if (c != -1) {
            const char byte = char(c);
            PushBack(&byte, 1);
        }
    }

    void ScanChar()
    {
        unsigned char byte;
        if (file_ && VfsRead(&byte, 1, 1, file_) == 1)
            token_ += char(byte);
    }

    void ScanInt()
    {
        int c;
        do {
            c = ReadTokenChar();
        } while (c == '+' || c == '-' || IsDigit(c));
        EndToken(c, 1);
    }

    void ScanHex()
    {
        int c = ReadTokenChar();
        if (IsHexDigit(c)) {
            bool more = true;
            if (c == '0') {
                c = ReadTokenChar();
                more = IsHexDigit(c) || c == 'x' || c == 'X';
            }
            if (more) {
                do {
                    c = ReadTokenChar();
                } while (IsHexDigit(c));
            }
        }
        EndToken(c, 1);
    }

    // k counts the characters read beyond the longest valid prefix.
    void ScanFloat()
    {
        int k = 1;
        int c = ReadTokenChar();
        if (c == '+' || c == '-') {
            k = 2;
            c = ReadTokenChar();
        }
        if (!IsDigit(c))
            return EndToken(c, k);
        while (IsDigit(c)) {
            k = 1;
            c = ReadTokenChar();
        }
        if (c == '.') {
            k = 2;
            c = ReadTokenChar();
            if (!IsDigit(c))
                return EndToken(c, k);
            while (IsDigit(c)) {
                k = 1;
                c = ReadTokenChar();
            }
        }
        if (c == 'e' || c == 'E') {
            k = 2;
            c = ReadTokenChar();
            if (c == '+' || c == '-') {
                k = 3;
                c = ReadTokenChar();
            }
            if (IsDigit(c)) {
                while (IsDigit(c))
                    c = ReadTokenChar();
                k = 1;
            }
        }
        EndToken(c, k);
    }

private:
    // Cuts k characters off the token; the file goes back over them, except
    // over the end of the stream, which was never a byte.
    void EndToken(int last, int k)
    {
        const size_t cut = std::min(token_.size(), size_t(k));
        const size_t back = last == 0 && cut > 0 ? cut - 1 : cut;
        PushBack(token_.data() + token_.size() - cut, back);
        token_.resize(token_.size() - cut);
    }

    // Seeks back over the n bytes read last; a stream that cannot seek (a
    // pipe, the standard input) gets them pushed back instead.
    void PushBack(const char* bytes, size_t n)
    {
        if (n == 0 || !file_ || VfsSeek(file_, -long(n), SEEK_CUR) == 0)
            return;
        for (size_t i = n; i-- > 0;)
            VfsUngetc(static_cast<unsigned char>(bytes[i]), file_);
    }

    VfsFile* file_;
    std::string token_;
};

int NextByte(VfsFile* file)
{
    return file ? VfsGetc(file) : -1;
}

bool EndsString(int c)
{
    return c == -1 || c == 0 || c == ' ' || c == '\n' || c == '\t';
}

// %s keeps rules of its own: leading white space is not skipped;
// the delimiter is consumed. A width bounds the bytes stored.
int ScanString(VfsFile* file, const ScanDirective& d, char* target)
{
    const size_t limit = d.width > 0 ? size_t(d.width) : SIZE_MAX;
    size_t stored = 0;
    while (stored < limit) {
        const int c = NextByte(file);
        if (EndsString(c))
            break;
        if (target)
            target[stored] = char(c);
        ++stored;
    }
    if (!target)
        return 0;
    target[stored] = '\0';
    return stored > 0 ? 1 : 0;
}

}  // namespace

int VfsVScanf(VfsFile* file, const char* format, va_list args)
{
    int count = 0;
    if (!format)
        return 0;
    TokenScanner scanner(file);
    const char* position = format;
    ScanDirective d;
    if (!ParseDirective(position, d))
        return 0;
    for (;;) {
        if (file && VfsEof(file))
            break;
        if (d.kind == ScanKind::Unknown)
            break;
        position += d.length;
        if (d.kind == ScanKind::String) {
            char* target = d.suppress ? nullptr : va_arg(args, char*);
            count += ScanString(file, d, target);
        } else if (d.kind == ScanKind::Literal) {
            bool matched = true;
            for (size_t i = 0; i < d.length && matched; ++i)
                matched = NextByte(file) == static_cast<unsigned char>(d.literal[i]);
            if (!matched)
                break;
        } else {
            void* target = d.suppress ? nullptr : va_arg(args, void*);
            scanner.Clear();
            switch (d.kind) {
            case ScanKind::Char: scanner.ScanChar(); break;
            case ScanKind::Hex: scanner.SkipSpace(); scanner.ScanHex(); break;
            case ScanKind::Float: scanner.SkipSpace(); scanner.ScanFloat(); break;
            default: scanner.SkipSpace(); scanner.ScanInt(); break;
            }
            // Only this conversion's text: the token holds nothing for the rest.
            const std::string conversion(d.formatText, d.length);
            const int r = std::sscanf(scanner.Token().c_str(), conversion.c_str(), target);
            if (r == -1)
                break;
            if (r != 0)
                ++count;
        }
        if (!ParseDirective(position, d))
            break;
    }
    return count;
}

int VfsScanf(VfsFile* file, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = VfsVScanf(file, format, args);
    va_end(args);
    return result;
}
