/*
 * Reads the fields of input event records in little-endian order, with 0 for any field the stream
 * cannot supply whole. It skips unwanted payloads by their fixed sizes. InputEventBytes builds the
 * same layout for writing.
 */
#include "sim/InputEvent.h"

#include <bit>

#include "util/ByteOrder.h"
#include "util/StreamBase.h"

namespace {

constexpr uint32_t kTouchCancel = 3;
// Payload sizes by type; a touch payload is 4 bytes, or 20 unless it cancels.
constexpr uint32_t kPayloadSize[InputEvent::kLastType + 1] = {1, 4, 8, 6, 12, 36, 8, 4, 4};
// Touch id, x, y and time, which follow every touch code but cancel.
constexpr uint32_t kTouchRestSize = 16;

// The n bytes at the cursor, or false (with the cursor moved past what was read).
bool ReadExactly(StreamBase& stream, void* bytes, uint32_t n)
{
    return stream.ReadBytes(bytes, n) == n;
}

}  // namespace

bool InputEvent::ReadHeader(StreamBase& stream)
{
    uint8_t bytes[kHeaderSize];
    if (!ReadExactly(stream, bytes, kHeaderSize))
        return false;
    device = bytes[0];
    sensor = bytes[1];
    type = bytes[2];
    return true;
}

void InputEvent::SkipPayload(StreamBase& stream, uint8_t type)
{
    // An unknown type skips nothing, leaving the cursor just past the header.
    if (type > kLastType)
        return;
    if (type == 7) {
        // A truncated code reads as 0, not cancel, so the 16 bytes are skipped as well.
        if (ReadU32(stream) != kTouchCancel)
            stream.SetCursor(stream.GetCursor() + kTouchRestSize);
        return;
    }
    stream.SetCursor(stream.GetCursor() + kPayloadSize[type]);
}

uint8_t InputEvent::ReadU8(StreamBase& stream)
{
    uint8_t value;
    return ReadExactly(stream, &value, 1) ? value : 0;
}

uint32_t InputEvent::ReadU32(StreamBase& stream)
{
    uint8_t bytes[4];
    return ReadExactly(stream, bytes, 4) ? LoadLE32(bytes) : 0;
}

int32_t InputEvent::ReadI32(StreamBase& stream)
{
    return int32_t(ReadU32(stream));
}

float InputEvent::ReadF32(StreamBase& stream)
{
    uint8_t bytes[4];
    return ReadExactly(stream, bytes, 4) ? LoadLEFloat(bytes) : 0.0f;
}

double InputEvent::ReadF64(StreamBase& stream)
{
    uint8_t bytes[8];
    return ReadExactly(stream, bytes, 8) ? LoadLEDouble(bytes) : 0.0;
}

InputEventBytes::InputEventBytes(uint8_t device, uint8_t sensor, uint8_t type)
{
    U8(device);
    U8(sensor);
    U8(type);
}

void InputEventBytes::U8(uint8_t value)
{
    // The buffer holds a header plus the largest payload (36 bytes, location). A byte past that is
    // dropped.
    if (size_ < sizeof(bytes_))
        bytes_[size_++] = value;
}

void InputEventBytes::U32(uint32_t value)
{
    // A field that does not fit whole is dropped rather than written in part.
    if (size_ + 4 > sizeof(bytes_))
        return;
    StoreLE32(bytes_ + size_, value);
    size_ += 4;
}

void InputEventBytes::F32(float value)
{
    // Stores the float's bits as a little-endian u32, the layout ReadF32 loads.
    U32(std::bit_cast<uint32_t>(value));
}
