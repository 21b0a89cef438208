/*
 * Runs whole blocks through the base64 streams, from memory into a memory stream or from text
 * through a read-only buffer stream, and prints a byte block as a C header through the stream's
 * Printf.
 */
#include "util/TextUtil.h"

#include "util/Base64DecodeStream.h"
#include "util/Base64EncodeStream.h"
#include "util/FixedBufferStream.h"
#include "util/MemoryStream.h"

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
    // The text is read back from position 0, and the second resize keeps only the bytes ReadBytes
    // returned.
    out.resize(text.ReadBytes(out.data(), uint32_t(out.size())));
}

uint32_t DecodeBase64String(std::string_view text, void* buffer, uint32_t size)
{
    // Texts of 4 GB and more are cut to what 32-bit positions reach.
    const uint32_t textLength = text.size() > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(text.size());
    FixedBufferStream source;
    source.OpenReadOnly(text.data(), textLength);
    Base64DecodeStream decoder;
    decoder.Open(&source);
    // The count decoded is what one ReadBytes call on the decoder returns, never more than size.
    const uint32_t decoded = decoder.ReadBytes(buffer, size);
    decoder.Close();
    return decoded;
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
        // With columns 4 and 9 bytes, bytes 4 and 8 start new lines, so byte 8 stands alone and
        // "};" follows it on the same line.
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
