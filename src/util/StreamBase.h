#pragma once
// The engine's byte stream interface: a cursor over bytes that a concrete
// stream may read, write and reposition. Failures show only in results:
// short counts, -1 from a refused seek. Nothing here throws or logs.
//
// Positions, counts and lengths are unsigned 32-bit; a length of all bits set
// means unknown, a cursor of all bits set means no position.

#include <bit>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

inline constexpr uint32_t STREAM_CAN_READ = 1;
inline constexpr uint32_t STREAM_CAN_WRITE = 2;
inline constexpr uint32_t STREAM_CAN_SEEK = 4;

inline constexpr uint32_t kStreamUnknownLength = 0xFFFFFFFFu;
inline constexpr uint32_t kStreamNoCursor = 0xFFFFFFFFu;

inline constexpr uint32_t STREAM_SEEK_SET = 0;
inline constexpr uint32_t STREAM_SEEK_CUR = 1;
inline constexpr uint32_t STREAM_SEEK_END = 2;

class StreamBase {
public:
    StreamBase() = default;
    StreamBase(const StreamBase&) = default;
    StreamBase& operator=(const StreamBase&) = default;

    // Virtual operations in slot order; the bodies here are the defaults.
    virtual int Flush();
    virtual uint32_t QueryCapabilities() const = 0;
    virtual uint32_t GetCursor() const = 0;
    virtual uint32_t GetLength() const;                  // unknown
    virtual bool IsAtEnd() const;                        // cursor == length
    virtual uint32_t ReadBytes(void* dest, uint32_t n);  // reads nothing
    // Raw repositioning: checks nothing. Returns 0 on success.
    virtual int SetCursor(uint32_t position);            // -1
    virtual ~StreamBase();
    virtual uint32_t WriteBytes(const void* src, uint32_t n);  // writes nothing

    bool CanRead() const { return (QueryCapabilities() & STREAM_CAN_READ) != 0; }
    bool CanWrite() const { return (QueryCapabilities() & STREAM_CAN_WRITE) != 0; }
    bool CanSeek() const { return (QueryCapabilities() & STREAM_CAN_SEEK) != 0; }

    // Checked seek (whence STREAM_SEEK_*; any other whence targets 0). The
    // target is accepted when it is not past the cursor, or not past a known
    // length; offsets wrap in 32 bits. Result of SetCursor, or -1 when refused.
    int Seek(uint32_t offset, uint32_t whence);

    // Reads n bytes, then puts the cursor back when the stream can seek.
    uint32_t PeekBytes(void* dest, uint32_t n);

    // n bytes as text, cut at the first NUL among the bytes read.
    std::string ReadString(uint32_t n);
    // u32 length L, L characters, then (4 - L mod 4) mod 4 padding bytes,
    // skipped only when the stream can seek.
    std::string ReadPaddedString();

    // Copies everything readable from source; returns the bytes written.
    uint32_t WriteStream(StreamBase& source);
    // Copies at most n bytes from source; returns the bytes written.
    uint32_t WriteStream(StreamBase& source, uint32_t n);

    // printf-formatted text without a terminating NUL; returns bytes written.
    uint32_t Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    uint32_t VPrintf(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

    // Typed little-endian reads: the default when fewer than sizeof(T) bytes came.
    template <class T>
    T Read(T defaultValue = T())
    {
        static_assert(std::is_arithmetic_v<T>, "typed reads take numbers");
        static_assert(std::endian::native == std::endian::little, "stream values are little-endian");
        unsigned char bytes[sizeof(T)];
        if (ReadBytes(bytes, sizeof(T)) != sizeof(T))
            return defaultValue;
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

    // Typed little-endian write; returns the bytes written.
    template <class T>
    uint32_t Write(T value)
    {
        static_assert(std::is_arithmetic_v<T>, "typed writes take numbers");
        static_assert(std::endian::native == std::endian::little, "stream values are little-endian");
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        return WriteBytes(bytes, sizeof(T));
    }
};
