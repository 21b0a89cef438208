#pragma once
// One record of the input event stream: device id, sensor id and sensor type
// (one byte each), then the payload of that type. Every field is
// little-endian, packed without alignment; a field that cannot be read whole
// reads as 0.
//
//   type 0 button   u8 down                                       1 byte
//   type 1 compass  f32 heading                                   4
//   type 2 joystick f32 x, y                                      8
//   type 3 keyboard u32 key code, u8 down, u8 character           6
//   type 4 motion   f32 x, y, z                                   12
//   type 5 location f64 c1, c2, c3, f32 f1, f2, f3                36
//   type 6 pointer  i32 x, y                                      8
//   type 7 touch    u32 event, then unless it is 3 (cancel):
//                   u32 touch id, f32 x, y, time                  4 or 20
//   type 8 wheel    f32 delta                                     4

#include <cstdint>

class StreamBase;

class InputEvent {
public:
    static constexpr uint32_t kHeaderSize = 3;
    static constexpr uint8_t kLastType = 8;

    uint8_t device = 0;
    uint8_t sensor = 0;
    uint8_t type = 0;

    // Reads a header; false when fewer than three bytes remain.
    bool ReadHeader(StreamBase& stream);
    // Moves the cursor past a payload of `type`, its size read from the
    // payload itself where it varies.
    static void SkipPayload(StreamBase& stream, uint8_t type);

    static uint8_t ReadU8(StreamBase& stream);
    static uint32_t ReadU32(StreamBase& stream);
    static int32_t ReadI32(StreamBase& stream);
    static float ReadF32(StreamBase& stream);
    static double ReadF64(StreamBase& stream);
};

// The bytes of one record, built field by field and then written whole.
class InputEventBytes {
public:
    InputEventBytes(uint8_t device, uint8_t sensor, uint8_t type);

    void U8(uint8_t value);
    void U32(uint32_t value);
    void I32(int32_t value) { U32(uint32_t(value)); }
    void F32(float value);

    const uint8_t* Data() const { return bytes_; }
    uint32_t Size() const { return size_; }

private:
    uint8_t bytes_[InputEvent::kHeaderSize + 36] = {};
    uint32_t size_ = 0;
};
