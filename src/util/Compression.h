#pragma once
// Whole-block raw deflate and inflate, between streams or into a byte array,
// and the text of zlib's result codes. Results are 0 on success, else a zlib
// code (Z_VERSION_ERROR -6, Z_MEM_ERROR -4, Z_DATA_ERROR -3, Z_STREAM_ERROR
// -2) or -1 for a failed write.

#include <cstdint>

#include "util/DynArray.h"

class StreamBase;

int DeflateBetweenStreams(StreamBase& in, StreamBase& out);
// Input that stops before the end of the deflate stream is Z_DATA_ERROR.
int InflateBetweenStreams(StreamBase& in, StreamBase& out);

// On failure the array is left as it was.
int DeflateToArray(const void* data, uint32_t length, DynArray<uint8_t>& array);
int InflateToArray(const void* data, uint32_t length, DynArray<uint8_t>& array);

// Writes "zpipe: " to standard error first (no newline).
const char* ZpipeErrorText(int code);
