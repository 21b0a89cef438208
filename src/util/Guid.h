#pragma once
// Random version-4 UUIDs in their 36-character text form, and the network
// adapter address text, which this build never queries.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

// The message of a random source that failed.
inline constexpr const char* kRandomSourceFailure = "system failed to generate random data.";

class RandomSource {
public:
    using FillFunction = bool (*)(void* buffer, size_t count);

    // False when the system could not give the bytes.
    bool Fill(uint8_t (&bytes)[16]);

    // Replaces the system source (null restores it); returns the previous one.
    static FillFunction ReplaceFill(FillFunction fill);
};

// The text form: 8-4-4-4-12 lower-case hexadecimal digits, padded to the
// stream's width with its fill character on the side its adjustment asks.
void WriteUuidText(const uint8_t (&bytes)[16], std::ostream& stream);

// None when the random source failed.
std::optional<std::string> GenerateGuidText();

// Always "000000000000".
std::string AdapterAddressText();
