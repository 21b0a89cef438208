#pragma once
// Text helpers over the streams: whole-block base64 and the C header dump of
// a byte block. They hold no state.

#include <cstdint>
#include <string>
#include <string_view>

#include "util/TextFormat.h"

class StreamBase;

// out = the base64 text of the bytes; empty for length 0.
void EncodeBase64String(std::string& out, const void* data, uint32_t length);
// Decodes base64 text into buffer, at most size bytes (fewer when the text
// holds fewer); returns the bytes decoded.
uint32_t DecodeBase64String(std::string_view text, void* buffer, uint32_t size);

// Writes the bytes as a C array definition with its size macro, columns
// bytes per line (a columns of 0 counts as 1).
void WriteCHeader(StreamBase& stream, const char* name, const void* data, uint32_t size, uint32_t columns);
