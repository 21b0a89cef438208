/*
 * Produces random version-4 UUID text. RandomSource fills 16 bytes from the platform or from a
 * replacement fill function, and GenerateGuidText sets the version and variant bits. WriteUuidText
 * then renders the bytes, following the stream's width, fill and adjustment.
 */
#include "util/Guid.h"

#include <cstdio>
#include <sstream>

#include "platform/RandomBytes.h"

namespace {

// Shared by every RandomSource; null means the platform source.
RandomSource::FillFunction fillOverride = nullptr;

// 32 hexadecimal digits plus 4 hyphens.
constexpr std::streamsize kUuidTextLength = 36;

// put is unformatted, so the padding neither uses nor resets the stream's width.
void WritePadding(std::ostream& stream, std::streamsize count, char fill)
{
    for (std::streamsize i = 0; i < count; ++i)
        stream.put(fill);
}

}  // namespace

bool RandomSource::Fill(uint8_t (&bytes)[16])
{
    FillFunction fill = fillOverride ? fillOverride : &platform::FillRandomBytes;
    return fill(bytes, sizeof bytes);
}

RandomSource::FillFunction RandomSource::ReplaceFill(FillFunction fill)
{
    FillFunction previous = fillOverride;
    fillOverride = fill;
    return previous;
}

void WriteUuidText(const uint8_t (&bytes)[16], std::ostream& stream)
{
    if (!stream.good())
        return;
    // width(0) takes the caller's width and clears it, so the per-byte widths below start clean;
    // for example, width 40 gives padding 4.
    std::streamsize width = stream.width(0);
    std::ios_base::fmtflags flags = stream.flags();
    char fill = stream.fill();
    std::streamsize padding = width > kUuidTextLength ? width - kUuidTextLength : 0;
    std::ios_base::fmtflags adjust = flags & std::ios_base::adjustfield;
    // With no adjustment flag set, no padding is written on either side.
    if (adjust == std::ios_base::right || adjust == std::ios_base::internal)
        WritePadding(stream, padding, fill);

    // Each byte is two lower-case digits, whatever the caller's stream asked.
    stream.flags(std::ios_base::hex | std::ios_base::right);
    stream.fill('0');
    for (int i = 0; i < 16; ++i) {
        stream.width(2);
        stream << unsigned(bytes[i]);
        // Hyphens after bytes 3, 5, 7 and 9 give the 8-4-4-4-12 groups.
        if (i == 3 || i == 5 || i == 7 || i == 9)
            stream.put('-');
    }

    if (adjust == std::ios_base::left)
        WritePadding(stream, padding, fill);
    // The caller's flags and fill come back, but its width stays 0.
    stream.flags(flags);
    stream.fill(fill);
}

std::optional<std::string> GenerateGuidText()
{
    RandomSource source;
    uint8_t bytes[16];
    if (!source.Fill(bytes))
        return std::nullopt;
    bytes[8] = uint8_t((bytes[8] & 0xBF) | 0x80);  // variant bits 10
    // The high nibble is forced to 4 and the low nibble is kept.
    bytes[6] = uint8_t((bytes[6] & 0x4F) | 0x40);  // version 4
    std::ostringstream text;
    WriteUuidText(bytes, text);
    return text.str();
}

std::string AdapterAddressText()
{
    const uint8_t address[6] = {};
    char text[13];
    // 12 digits and the terminator fill the 13-byte buffer exactly.
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", address[0], address[1], address[2],
                  address[3], address[4], address[5]);
    return text;
}
