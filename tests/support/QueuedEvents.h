#pragma once
// Test access to the input manager's event stream: the bytes queued since the
// last update, and hand-built records queued as the host would write them.

#include <cstdint>
#include <vector>

#include "sim/DIVAInputMgr.h"

// The bytes from the stream's start up to its cursor; the cursor stays.
inline std::vector<uint8_t> QueuedEventBytes(DIVAInputMgr& input)
{
    MemoryStream& stream = input.EventStream();
    const uint32_t cursor = stream.GetCursor();
    std::vector<uint8_t> bytes(cursor);
    stream.SetCursor(0);
    stream.ReadBytes(bytes.data(), cursor);
    stream.SetCursor(cursor);
    return bytes;
}

inline void QueueEventBytes(DIVAInputMgr& input, const std::vector<uint8_t>& bytes)
{
    input.EventStream().WriteBytes(bytes.data(), uint32_t(bytes.size()));
}
