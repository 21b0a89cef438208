#include "support/GlCallRecorder.h"

#include <cstdint>
#include <type_traits>

GlCallRecorder* GlCallRecorder::active_ = nullptr;

namespace {

template <class T>
double RecordedArg(T value)
{
    if constexpr (std::is_pointer_v<T>)
        return double(reinterpret_cast<uintptr_t>(value));  // user-space addresses fit in 53 bits
    else
        return double(value);
}

}  // namespace

template <class Tag, class F>
struct GlRecordedEntry;

template <class Tag, class R, class... A>
struct GlRecordedEntry<Tag, R (*)(A...)> {
    static R Call(A... args)
    {
        GlCallRecorder* recorder = GlCallRecorder::active_;
        recorder->calls_.push_back({Tag::kName, {RecordedArg(args)...}});
        return (recorder->real_.*Tag::kMember)(args...);
    }
};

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
#define GL_RECORDER_WRAP(name) gl.name = &GlRecordedEntry<name##Tag, decltype(gl.name)>::Call;
    GL_ENTRY_POINTS(GL_RECORDER_WRAP)
#undef GL_RECORDER_WRAP
    gl.GetString = &RecordedGetString;
}

GlCallRecorder::~GlCallRecorder()
{
    gl = real_;
    active_ = nullptr;
}

const GLubyte* GlCallRecorder::RecordedGetString(GLenum name)
{
    GlCallRecorder* recorder = active_;
    recorder->calls_.push_back({"glGetString", {double(name)}});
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
