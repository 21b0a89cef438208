#include "util/TextUtil.h"

#include <cstdio>

#include "util/Base64DecodeStream.h"
#include "util/Base64EncodeStream.h"
#include "util/FixedBufferStream.h"
#include "util/MemoryStream.h"
#include "vfs/VfsFile.h"

int FormatBuffer::Format(const char* format, va_list args)
{
    bool sizedToText = false;
    for (;;) {
        va_list attempt;
        va_copy(attempt, args);
        const int r = std::vsnprintf(data_, size_, format, attempt);
        va_end(attempt);
        if (r < 0)
            return -1;
        const size_t needed = size_t(r) + 1;  // the formatter reports the full length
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

void PrintfToFileOrConsole(VfsFile* file, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    if (!file)
        std::vprintf(format, args);
    else if (!file->isArchive)
        VfsVPrintf(file, format, args);
    va_end(args);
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

void EncodeBase64String(std::string& out, const void* data, uint32_t length)
{
    out.clear();
    if (length == 0)
        return;
    MemoryStream text;
    Base64EncodeStream encoder;
    encoder.Open(&text);
    encoder.WriteBytes(data, length);
    encoder.Close();
    text.SetCursor(0);
    out.resize(text.GetLength());
    out.resize(text.ReadBytes(out.data(), uint32_t(out.size())));
}

void DecodeBase64String(std::string_view text, void* buffer, uint32_t size)
{
    // Texts of 4 GB and more are cut to what 32-bit positions reach.
    const uint32_t textLength = text.size() > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(text.size());
    FixedBufferStream source;
    source.OpenReadOnly(text.data(), textLength);
    Base64DecodeStream decoder;
    decoder.Open(&source);
    decoder.ReadBytes(buffer, size);
    decoder.Close();
}

void WriteCHeader(StreamBase& stream, const char* name, const void* data, uint32_t size, uint32_t columns)
{
    if (columns == 0)
        columns = 1;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    stream.Printf("#ifndef _%s_H\n", name);
    stream.Printf("#define _%s_H\n", name);
    stream.Printf("\n");
    stream.Printf("#define %s_SIZE 0x%08X\n", name, size);
    stream.Printf("\n");
    stream.Printf("unsigned char %s [] = {\n\t", name);
    for (uint32_t i = 0; i < size; ++i) {
        if (i != 0)
            stream.Printf("%s", i % columns != 0 ? " " : "\n\t");
        stream.Printf("0x%02X,", bytes[i]);
    }
    // When the last line holds a single byte the closing text follows it.
    if ((size - 1u) % columns != 0)
        stream.Printf("\n");
    stream.Printf("};\n");
    stream.Printf("\n");
    stream.Printf("#endif\n");
}

uint32_t HashNameNoCase(const char* text)
{
    uint32_t h = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        int c = static_cast<signed char>(*p);
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        h = h * 65599u + uint32_t(c);
    }
    return h;
}
