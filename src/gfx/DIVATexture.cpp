/*
 * Loads a texture source from a file path, an image, a data buffer or a stream, keeps it on the
 * CPU side, and turns it into a GL texture when the GPU resource machinery asks. Each loader
 * starts with ReleaseForLoad, records or decodes the source, and calls Invalidate. CreateGpuObject
 * builds the GL texture from image_ or container_, and ReloadSource refills them from path_ and
 * sets width and height. Serialisation stores only the path, so textures from other sources stay
 * unloaded when read back.
 */
#include "gfx/DIVATexture.h"

#include <algorithm>
#include <cstring>

#include "data/DIVADataBuffer.h"
#include "data/ScriptableStream.h"
#include "gfx/DIVAGfxDevice.h"
#include "util/ByteOrder.h"
#include "util/FixedBufferStream.h"
#include "util/LockedByteBuffer.h"
#include "vfs/BufferFiles.h"
#include "vfs/VfsFile.h"
#include "vfs/VirtualFileSystem.h"

namespace {

// A declared container size is only a claim: the bytes are taken in steps of
// this many, so a forged size costs no more memory than the stream holds.
constexpr uint32_t kContainerReadStep = 1u << 20;

// The whole 52-byte header must be present before the tag at offset 44 is compared, so a shorter
// buffer is never read past its end.
bool IsPvrHeader(const uint8_t* bytes, uint64_t count)
{
    return count >= DIVATexture::kPvrHeaderBytes && std::memcmp(bytes + 44, "PVR!", 4) == 0;
}

}  // namespace

DIVATexture::DIVATexture()
{
    DeclareTypeRecord<DIVATexture, GpuTexture>(this);
}

DIVATexture::~DIVATexture()
{
    // The destructor uses the loaders' release, so destroying a texture that has no GL object
    // skips ReleaseAll as well.
    ReleaseForLoad();
}

void DIVATexture::ReleaseForLoad()
{
    // With a GL object, the shared ReleaseAll path gives it back and nothing below runs.
    if (HasGpuObject()) {
        ReleaseAll();
        return;
    }
    // Nothing to give back, so no memory message; the device still forgets it.
    if (RegistryHas<DIVAGfxDevice>())
        Registry<DIVAGfxDevice>()->ReleaseBinding(this);
    FreeCpuCopy();
    // The state is set by hand because ReleaseAll was skipped; this is what leaves a failed
    // loader's texture Released.
    state = STATE_RELEASED;
}

bool DIVATexture::HoldsPvr() const
{
    // Only container_ can hold a PVR file; an empty container fails the size check.
    return IsPvrHeader(container_.data(), container_.size());
}

bool DIVATexture::CanRecreate()
{
    // Any one of the three sources lets the GL texture be rebuilt; after FreeCpuCopy there are
    // none.
    return !path_.empty() || image_.Bitmap() || !container_.empty();
}

void DIVATexture::FreeCpuCopy()
{
    GpuTexture::FreeCpuCopy();
    // The path is cleared too, so afterwards CanRecreate is false and ReloadSource has nothing to
    // read.
    path_.clear();
    debugName.clear();
    image_.Clear();
    container_ = {};
}

void DIVATexture::CreateGpuObject()
{
    // The decoded image takes precedence over a container.
    if (image_.Bitmap())
        CreateFromImage(image_);
    else if (!container_.empty())
        CreateFromContainer(container_.data(), uint32_t(container_.size()));
    // The file can give it all back.
    if (!path_.empty()) {
        image_.Clear();
        container_ = {};
    }
}

void DIVATexture::ReloadSource()
{
    // For a file source the file is decoded afresh into image_ or container_. A file that fails to
    // load leaves both as they were.
    if (!path_.empty()) {
        LockedByteBuffer file;
        if (LoadBufferFile(file, path_.c_str())) {
            LockedBytes bytes(file);
            FixedBufferStream stream;
            stream.OpenReadOnly(bytes.Data(), bytes.Size());
            // The stream reads from the locked file bytes, which are declared first and so outlive
            // it.
            DecodeSource(stream, transform_);
        }
    }
    // The size comes from the decoded image or from a PVR header; a QTX2 container sets no size
    // here.
    if (image_.Bitmap()) {
        width = image_.Width();
        height = image_.Height();
    } else if (HoldsPvr()) {
        width = LoadLE32(container_.data() + 8);
        height = LoadLE32(container_.data() + 4);
    }
}

void DIVATexture::DecodeSource(StreamBase& stream, uint32_t transform)
{
    // Both sources are cleared first, so a failed decode leaves the texture with neither.
    image_.Clear();
    container_ = {};
    if (StreamIsPng(stream))
        image_.LoadPng(stream, transform);
    else if (StreamIsJpeg(stream))
        image_.LoadJpeg(stream, transform);
    // If neither format matched or decoding produced no bitmap, the same stream is tried as a
    // container.
    if (!image_.Bitmap())
        ReadContainer(stream);
}

void DIVATexture::ReadContainer(StreamBase& stream)
{
    // The buffer is sized for the larger PVR header so that both peeks fit; the QTX2 check peeks
    // only kContainerHeaderBytes.
    uint8_t header[kPvrHeaderBytes] = {};
    uint64_t size = 0;
    if (stream.PeekBytes(header, kContainerHeaderBytes) == kContainerHeaderBytes &&
        std::memcmp(header, "QTX2", 4) == 0) {
        // For QTX2 the value at byte 20 is used as the whole byte count, with nothing added.
        size = LoadLE32(header + 20);
    } else {
        // The buffer is zeroed so that bytes left from the QTX2 peek cannot pass the PVR tag check
        // when this peek returns fewer bytes.
        std::memset(header, 0, sizeof header);
        if (IsPvrHeader(header, stream.PeekBytes(header, kPvrHeaderBytes)))
            size = uint64_t(LoadLE32(header + 20)) + kPvrHeaderBytes;
    }
    // A zero size, or one past 32 bits, leaves container_ empty, as DecodeSource left it.
    if (size == 0 || size > UINT32_MAX)
        return;
    std::vector<uint8_t> bytes;
    // The data grows by at most kContainerReadStep per pass, so a declared 2.5 MiB reads as 1 MiB,
    // 1 MiB and then 0.5 MiB. A short read abandons the partial bytes.
    while (bytes.size() < size) {
        const uint32_t step = uint32_t(std::min<uint64_t>(size - bytes.size(), kContainerReadStep));
        const size_t start = bytes.size();
        bytes.resize(start + step);
        if (stream.ReadBytes(bytes.data() + start, step) != step)
            return;
    }
    // Only a complete read replaces container_.
    container_ = std::move(bytes);
}

void DIVATexture::LoadFromPath(const char* path, uint32_t transform)
{
    ReleaseForLoad();
    VfsStatRecord record;
    // The path must name an existing file that is not a directory; otherwise the texture stays
    // released. Only the path and transform are kept here, and ReloadSource is what reads the
    // file.
    if (!path || VfsStat(path, record) != 0 || !record.exists || record.isDirectory)
        return;
    // The path is stored absolute, and WriteSerialized turns it back into a path relative to the
    // working directory.
    path_ = AbsoluteFilePathOf(path);
    debugName = path_;
    transform_ = transform;
    Invalidate();
}

void DIVATexture::InitFromImage(const DIVAImage& image, const char* name)
{
    ReleaseForLoad();
    if (!image.Bitmap())
        return;
    image_.Copy(image);
    SetDebugName(name);
    Invalidate();
}

void DIVATexture::InitFromImageRows(const DIVAImage& image, uint32_t firstRow, uint32_t rowWidth,
                                    uint32_t rowCount, const char* name)
{
    ReleaseForLoad();
    // The new image takes the source's colour and pixel formats; if Init fails, the texture stays
    // released.
    if (!image.Bitmap() || !image_.Init(rowWidth, rowCount, image.GetColorFormat(), image.GetPixelFormat()))
        return;
    // This copies a rowWidth x rowCount block from column 0, row firstRow of the source to (0, 0)
    // of the new image.
    image_.CopyBits(image, 0, int32_t(firstRow), 0, 0, int32_t(rowWidth), int32_t(rowCount));
    SetDebugName(name);
    Invalidate();
}

void DIVATexture::LoadFromStream(StreamBase& stream, uint32_t transform, const char* name)
{
    ReleaseForLoad();
    DecodeSource(stream, transform);
    // With no image and no container, the stream held nothing usable; the texture stays released
    // and unnamed.
    if (!image_.Bitmap() && container_.empty())
        return;
    SetDebugName(name);
    Invalidate();
}

void DIVATexture::LoadFromDataBuffer(DIVADataBuffer& buffer, uint32_t transform, const char* name)
{
    // The buffer stays locked for the whole load while the stream reads its bytes.
    LockedBytes bytes(buffer);
    FixedBufferStream stream;
    stream.OpenReadOnly(bytes.Data(), bytes.Size());
    LoadFromStream(stream, transform, name);
}

bool DIVATexture::InitFromArgument(LuaStackView& view, int index)
{
    // The transform and name are read before the source's type is checked. A path source ignores
    // the name, and an image source ignores the transform.
    const uint32_t transform = view.ReadUInt32(index + 1, kDefaultTransform);
    const char* name = view.ReadString(index + 2, nullptr);
    // The check uses lua_type rather than a conversion, so a number at index is not taken as a
    // path.
    if (lua_type(view.State(), index) == LUA_TSTRING) {
        LoadFromPath(lua_tostring(view.State(), index), transform);
        return true;
    }
    if (DIVAImage* image = view.GetObject<DIVAImage>(index, false)) {
        InitFromImage(*image, name ? name : "(texture from DIVAImage)");
        return true;
    }
    if (DIVADataBuffer* buffer = view.GetObject<DIVADataBuffer>(index, false)) {
        LoadFromDataBuffer(*buffer, transform, name ? name : "(texture from DIVADataBuffer)");
        return true;
    }
    if (ScriptableStream* stream = view.GetObject<ScriptableStream>(index, false)) {
        // A stream object with no open stream is refused, and the texture is left as it was.
        if (!stream->CurrentStream())
            return false;
        LoadFromStream(*stream->CurrentStream(), transform, name ? name : "(texture from DIVAStream)");
        return true;
    }
    return false;
}

// Serialisation: the file, relative to the working directory.
void DIVATexture::WriteSerialized(LuaStackView& view, DIVASerializer*)
{
    // A texture without a file writes an empty path, which ReadSerialized skips.
    view.WriteFieldString("mPath", path_.empty() ? "" : RelativePathOf(path_.c_str()).c_str());
}

void DIVATexture::ReadSerialized(LuaStackView& view, DIVADeserializer*)
{
    const std::string path = view.ReadPathField();
    if (!path.empty())
        LoadFromPath(path.c_str(), kDefaultTransform);
}

// Script methods ------------------------------------------------------------------

int DIVATexture::load(lua_State* L)
{
    LuaStackView view(L);
    auto* self = ScriptSelf<DIVATexture>(view, "U");
    if (self)
        self->InitFromArgument(view, 2);
    return 0;
}

void DIVATexture::RegisterScriptMethods(LuaStackView& view)
{
    GpuTexture::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"load", &DIVATexture::load},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
