/*
 * Drives a filter stream over an in-memory block and collects its output in a memory stream.
 */
#include "util/FilterStream.h"

#include "util/FixedBufferStream.h"
#include "util/MemoryStream.h"

int64_t FilterThroughWriter(FilterStream& writer, const void* bytes, uint32_t length, MemoryStream& output)
{
    if (!writer.Open(&output))
        return -1;
    const uint32_t taken = writer.WriteBytes(bytes, length);
    // Close writes whatever the writer still holds into output, so output is complete only after
    // it.
    writer.Close();
    return taken;
}

bool FilterThroughReader(FilterStream& reader, const void* bytes, uint32_t length, MemoryStream& output)
{
    FixedBufferStream input;
    input.OpenReadOnly(bytes, length);
    if (!reader.Open(&input))
        return false;
    output.WriteStream(reader);
    // The input stream is local, so the reader is detached before input goes out of scope.
    reader.Close();
    return true;
}
