#pragma once
// Test access to the input manager's event stream: the bytes queued since the
// last update, and hand-built records queued as the host would write them.

#include <bit>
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

// A record built byte by byte, little-endian, as the event layout gives it.
class RecordBytes {
public:
    RecordBytes(uint8_t device, uint8_t sensor, uint8_t type) : bytes_{device, sensor, type} {}

    RecordBytes& U8(uint8_t v)
    {
        bytes_.push_back(v);
        return *this;
    }
    RecordBytes& U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes_.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    RecordBytes& F32(float v) { return U32(std::bit_cast<uint32_t>(v)); }
    RecordBytes& F64(double v)
    {
        uint64_t bits = std::bit_cast<uint64_t>(v);
        U32(uint32_t(bits));
        return U32(uint32_t(bits >> 32));
    }

    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

inline void QueueRecord(DIVAInputMgr& input, const RecordBytes& record)
{
    QueueEventBytes(input, record.Bytes());
}
