#pragma once
// A read-only view of another stream that counts the line feeds it passes,
// forward and back. It does not own its target.

#include <cstdint>

#include "util/StreamBase.h"

class LineCountingStream : public StreamBase {
public:
    explicit LineCountingStream(StreamBase* target) : target_(target) {}

    uint32_t QueryCapabilities() const override;
    uint32_t GetCursor() const override;
    uint32_t GetLength() const override;
    uint32_t ReadBytes(void* dest, uint32_t n) override;
    // Moves the target by single bytes so that every line feed passed is counted.
    int SetCursor(uint32_t position) override;

    StreamBase* Target() const { return target_; }

    // The line the cursor is on, from 1; read directly by the parser.
    uint32_t line = 1;
    // A second counter kept for the parser; the stream never changes it.
    uint32_t column = 1;

private:
    bool ReadOne(uint8_t& byte);
    bool StepBack();

    StreamBase* target_;
};
