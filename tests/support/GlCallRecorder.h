#pragma once
// Wraps the engine's GL entry points while it lives: every call is recorded
// with its arguments and then forwarded to the real entry, so drawing still
// happens. One recorder at a time.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "gfx/gles/GlEntryPoints.h"

class GlCallRecorder {
public:
    struct Call {
        std::string name;          // with the "gl" prefix
        std::vector<double> args;  // integers, enums, floats and addresses, exactly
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
    void Clear() { calls_.clear(); }

    // glGetString answers `text` for `name` instead of asking the driver.
    void OverrideString(GLenum name, const std::string& text) { strings_[name] = text; }

    // The table the recorder forwards to.
    const GlEntryPoints& Real() const { return real_; }

private:
    template <class Tag, class F>
    friend struct GlRecordedEntry;
    static const GLubyte* RecordedGetString(GLenum name);

    static GlCallRecorder* active_;
    GlEntryPoints real_;
    std::vector<Call> calls_;
    std::map<GLenum, std::string> strings_;
};
