#pragma once
// Wraps the engine's GL entry points while it lives: every call is recorded
// with its arguments and then forwarded to the real entry, so drawing still
// happens. A glDrawArrays also keeps a copy of the vertices it reads from
// client memory (the device's batch is drawn that way). One recorder at a time.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gfx/gles/GlEntryPoints.h"

class GlCallRecorder {
public:
    // An enabled vertex attribute read from client memory, with the bytes
    // of the drawn vertices: `stride` bytes each (the element's size when
    // packed tightly), from the draw's first vertex on.
    struct ClientArray {
        GLuint index;
        GLint size;
        GLenum type;
        GLsizei stride;
        std::vector<uint8_t> bytes;
    };

    struct Call {
        std::string name;          // with the "gl" prefix
        std::vector<double> args;  // integers, enums, floats and addresses, exactly
        std::vector<ClientArray> clientArrays;
    };

    GlCallRecorder();
    ~GlCallRecorder();
    GlCallRecorder(const GlCallRecorder&) = delete;
    GlCallRecorder& operator=(const GlCallRecorder&) = delete;

    const std::vector<Call>& Calls() const { return calls_; }
    size_t Count(const std::string& name) const;
    // Calls of `name` whose argument `arg` equals `value`.
    size_t CountWith(const std::string& name, size_t arg, double value) const;
    size_t DrawCalls() const { return Count("glDrawArrays") + Count("glDrawElements"); }
    // The recorded glDrawArrays calls, in order.
    std::vector<const Call*> DrawArraysCalls() const;
    // The float components of attribute `index` of a draw, one row per
    // vertex; empty when the draw read no client-side float array there.
    static std::vector<std::vector<float>> ClientFloats(const Call& draw, GLuint index);
    // The first four bytes of each vertex of attribute `index` (a packed colour).
    static std::vector<uint32_t> ClientWords(const Call& draw, GLuint index);
    void Clear() { calls_.clear(); }

    // glGetString answers `text` for `name` instead of asking the driver.
    void OverrideString(GLenum name, const std::string& text) { strings_[name] = text; }

    // The table the recorder forwards to.
    const GlEntryPoints& Real() const { return real_; }

private:
    template <class Tag, class F>
    friend struct GlRecordedEntry;
    static const GLubyte* RecordedGetString(GLenum name);
    void CaptureClientArrays(Call& draw, GLenum mode, GLint first, GLsizei count);

    static GlCallRecorder* active_;
    GlEntryPoints real_;
    std::vector<Call> calls_;
    std::map<GLenum, std::string> strings_;
};
