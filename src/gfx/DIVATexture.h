#pragma once
// The general-purpose texture of scripts. Its source is an image file (PNG
// or JPEG), a DIVAImage, or the bytes of a data buffer or script stream, which
// may also hold a "QTX2" texture container; PVR files are recognised and
// sized but never created. The source stays on the CPU side until the device
// first binds the texture; a texture that knows its file then drops its copy
// and reads the file again whenever the GL texture must be re-created.
//
// Every loader releases the texture first; one that finds no usable source
// leaves it Released and empty, otherwise the texture is Pending with its
// size known. A loader's release logs the memory message only when it gives
// a GL object back, so loading into a fresh texture is silent.

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/DIVAImage.h"
#include "gfx/GpuTexture.h"

class DIVADataBuffer;
class StreamBase;

class DIVATexture : public GpuTexture {
    DIVA_FACTORY_CLASS(DIVATexture)

    static constexpr uint32_t kDefaultTransform = DIVAImage::TRUECOLOR | DIVAImage::PREMULTIPLY_ALPHA;
    // The legacy PVR header: height at byte 4, width at 8, data size at 20,
    // the tag "PVR!" at 44.
    static constexpr uint32_t kPvrHeaderBytes = 52;

    DIVATexture();
    ~DIVATexture() override;

    void RegisterScriptMethods(LuaStackView& view) override;
    void ReadSerialized(LuaStackView& view, DIVADeserializer* deserializer) override;
    void WriteSerialized(LuaStackView& view, DIVASerializer* serializer) override;

    bool CanRecreate() override;
    void FreeCpuCopy() override;
    void CreateGpuObject() override;
    void ReloadSource() override;

    // The source at `index` (a path, image, data buffer or open stream), with
    // the transform at index + 1 and the debug name at index + 2; false, and
    // the texture unchanged, for anything else.
    bool InitFromArgument(LuaStackView& view, int index);
    void LoadFromPath(const char* path, uint32_t transform);
    void InitFromImage(const DIVAImage& image, const char* name);
    // `rowWidth` x `rowCount` pixels of `image` from row `firstRow`, column 0.
    void InitFromImageRows(const DIVAImage& image, uint32_t firstRow, uint32_t rowWidth, uint32_t rowCount,
                           const char* name);
    void LoadFromStream(StreamBase& stream, uint32_t transform, const char* name);
    void LoadFromDataBuffer(DIVADataBuffer& buffer, uint32_t transform, const char* name);

    const std::string& Path() const { return path_; }
    const DIVAImage& Image() const { return image_; }
    const std::vector<uint8_t>& Container() const { return container_; }

    static int load(lua_State* L);

private:
    // The release that starts every loader.
    void ReleaseForLoad();
    // An image if the stream holds one, else a container.
    void DecodeSource(StreamBase& stream, uint32_t transform);
    // A "QTX2" container or PVR file at the stream's cursor, read whole;
    // nothing when the stream ends before its declared size.
    void ReadContainer(StreamBase& stream);
    bool HoldsPvr() const;

    std::string path_;  // absolute; empty when the source is not a file
    uint32_t transform_ = kDefaultTransform;
    DIVAImage image_;
    std::vector<uint8_t> container_;
};
