/*
 * Records GL calls by replacing every entry of the global gl table with a generated wrapper that
 * logs the call and then forwards to a copy of the real table. The wrappers are free functions, so
 * they reach the recorder through the static active_, which the constructor sets and the
 * destructor clears after restoring gl. The glDrawArrays wrapper also copies client-memory vertex
 * data at draw time, and the static decoders read those copies back later.
 */
#include "support/GlCallRecorder.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "platform/HeadlessGL.h"

GlCallRecorder* GlCallRecorder::active_ = nullptr;

namespace {

template <class T>
double RecordedArg(T value)
{
    // A pointer is stored as its integer address.
    if constexpr (std::is_pointer_v<T>)
        return double(reinterpret_cast<uintptr_t>(value));  // user-space addresses fit in 53 bits
    else
        return double(value);
}

}  // namespace

template <class Tag, class F>
struct GlRecordedEntry;

// Matching on the entry's function-pointer type gives Call exactly that entry's signature, so its
// address can be stored back into gl.
template <class Tag, class R, class... A>
struct GlRecordedEntry<Tag, R (*)(A...)> {
    static R Call(A... args)
    {
        GlCallRecorder* recorder = GlCallRecorder::active_;
        recorder->calls_.push_back({Tag::kName, {RecordedArg(args)...}, {}});
        // The check is made at compile time, so only the glDrawArrays wrapper contains the capture
        // call. Other signatures never have to fit CaptureClientArrays' parameters.
        if constexpr (std::string_view(Tag::kName) == "glDrawArrays")
            recorder->CaptureClientArrays(recorder->calls_.back(), args...);
        // Forwards through the member pointer into the saved table, so the driver still draws and
        // its result is returned.
        return (recorder->real_.*Tag::kMember)(args...);
    }
};

// For each entry point, a tag holds the recorded name with its gl prefix and a pointer to the
// matching GlEntryPoints member.
#define GL_RECORDER_TAG(name)                                          \
    struct name##Tag {                                                 \
        static constexpr const char* kName = "gl" #name;               \
        static constexpr auto kMember = &GlEntryPoints::name;          \
    };
GL_ENTRY_POINTS(GL_RECORDER_TAG)
#undef GL_RECORDER_TAG

GlCallRecorder::GlCallRecorder() : real_(gl)
{
    active_ = this;
// real_ was copied in the initializer before this swap, so it holds the driver's entries and not
// the wrappers.
#define GL_RECORDER_WRAP(name) gl.name = &GlRecordedEntry<name##Tag, decltype(gl.name)>::Call;
    GL_ENTRY_POINTS(GL_RECORDER_WRAP)
#undef GL_RECORDER_WRAP
    gl.GetString = &RecordedGetString;
}

GlCallRecorder::~GlCallRecorder()
{
    // Restores the whole table, GetString included.
    gl = real_;
    active_ = nullptr;
}

const GLubyte* GlCallRecorder::RecordedGetString(GLenum name)
{
    GlCallRecorder* recorder = active_;
    recorder->calls_.push_back({"glGetString", {double(name)}, {}});
    // An override answers first; otherwise the real driver is asked.
    auto found = recorder->strings_.find(name);
    if (found != recorder->strings_.end())
        return reinterpret_cast<const GLubyte*>(found->second.c_str());
    return recorder->real_.GetString(name);
}

size_t GlCallRecorder::Count(const std::string& name) const
{
    size_t n = 0;
    for (const Call& call : calls_)
        n += call.name == name;
    return n;
}

size_t GlCallRecorder::CountWith(const std::string& name, size_t arg, double value) const
{
    size_t n = 0;
    for (const Call& call : calls_)
        n += call.name == name && arg < call.args.size() && call.args[arg] == value;
    return n;
}

namespace {

// Bytes per component; any other type, GL_FLOAT among them, counts as 4.
size_t ComponentBytes(GLenum type)
{
    switch (type) {
    case GL_BYTE:
    case GL_UNSIGNED_BYTE: return 1;
    case GL_SHORT:
    case GL_UNSIGNED_SHORT:
    case GL_HALF_FLOAT: return 2;
    default: return 4;
    }
}

}  // namespace

// Asks GL for the attribute state at the draw itself, so that formats bound
// before the recorder existed are seen too.
void GlCallRecorder::CaptureClientArrays(Call& draw, GLenum, GLint first, GLsizei count)
{
    using GetAttribiv = void (*)(GLuint, GLenum, GLint*);
    using GetAttribPointerv = void (*)(GLuint, GLenum, void**);
    // Looked up once through the platform, outside the wrapped table. If either lookup fails, no
    // arrays are captured.
    static auto getAttrib = reinterpret_cast<GetAttribiv>(platform::GetGLProcAddress("glGetVertexAttribiv"));
    static auto getPointer =
        reinterpret_cast<GetAttribPointerv>(platform::GetGLProcAddress("glGetVertexAttribPointerv"));
    if (!getAttrib || !getPointer || first < 0 || count <= 0)
        return;
    GLint attributes = 0;
    real_.GetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
    for (GLint i = 0; i < attributes; ++i) {
        const GLuint index = GLuint(i);
        GLint enabled = 0, buffer = 0, size = 0, type = 0, stride = 0;
        getAttrib(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        getAttrib(index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
        // With a buffer bound, the pointer is an offset into that buffer and not client memory, so
        // such attributes are skipped.
        if (!enabled || buffer != 0)
            continue;
        getAttrib(index, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
        getAttrib(index, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
        getAttrib(index, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
        void* pointer = nullptr;
        getPointer(index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        const size_t element = size_t(size) * ComponentBytes(GLenum(type));
        // A stride of 0 means tightly packed: 3 floats give a pitch of 12.
        const size_t pitch = stride != 0 ? size_t(stride) : element;
        if (!pointer)
            continue;
        ClientArray array{index, size, GLenum(type), GLsizei(pitch), {}};
        // Starts at vertex first: with first 2 and pitch 16, at byte 32. Then count 4 with a
        // 12-byte element copies 3 * 16 + 12 = 60 bytes.
        const auto* base = static_cast<const uint8_t*>(pointer) + size_t(first) * pitch;
        // The last vertex ends with its element, not a whole stride.
        array.bytes.assign(base, base + (size_t(count) - 1) * pitch + element);
        draw.clientArrays.push_back(std::move(array));
    }
}

std::vector<const GlCallRecorder::Call*> GlCallRecorder::DrawArraysCalls() const
{
    std::vector<const Call*> draws;
    for (const Call& call : calls_)
        if (call.name == "glDrawArrays")
            draws.push_back(&call);
    return draws;
}

std::vector<uint32_t> GlCallRecorder::ClientWords(const Call& draw, GLuint index)
{
    std::vector<uint32_t> words;
    for (const ClientArray& array : draw.clientArrays) {
        if (array.index != index)
            continue;
        // Steps by the stored pitch and keeps the first four bytes of each vertex, while four
        // bytes remain.
        for (size_t at = 0; at + 4 <= array.bytes.size(); at += size_t(array.stride)) {
            uint32_t word = 0;
            std::memcpy(&word, array.bytes.data() + at, 4);
            words.push_back(word);
        }
    }
    return words;
}

std::vector<std::vector<float>> GlCallRecorder::ClientFloats(const Call& draw, GLuint index)
{
    std::vector<std::vector<float>> rows;
    for (const ClientArray& array : draw.clientArrays) {
        // Only GL_FLOAT arrays give rows. The last row fits because the copy ends with a whole
        // element.
        if (array.index != index || array.type != GL_FLOAT)
            continue;
        const size_t element = size_t(array.size) * sizeof(float);
        for (size_t at = 0; at + element <= array.bytes.size(); at += size_t(array.stride)) {
            std::vector<float> row(size_t(array.size));
            std::memcpy(row.data(), array.bytes.data() + at, element);
            rows.push_back(std::move(row));
        }
    }
    return rows;
}
