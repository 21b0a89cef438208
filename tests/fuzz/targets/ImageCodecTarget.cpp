// PNG and JPEG, as two targets over the same loader: the input is the file,
// loaded from a stream with no transform and with each transform flag. A
// decoded bitmap is read to its end, and a small image that can be written
// as PNG must load back with the same pixels.

#include "core/CountedObject.h"
#include "fuzz/FuzzSupport.h"
#include "gfx/DIVAImage.h"
#include "support/ImageFixtures.h"
#include "util/FixedBufferStream.h"
#include "util/MemoryStream.h"

namespace {

constexpr uint64_t kMaxRoundTripPixels = 4096;
constexpr uint64_t kMaxTransformedPixels = 1 << 20;

// The first, middle and last rows: a bitmap smaller than its size says is
// read past its end, and a forged size costs no more than three rows.
uint32_t ReadEdgeRows(const DIVAImage& image)
{
    uint32_t sum = 0;
    for (uint32_t y : {0u, image.Height() / 2, image.Height() - 1}) {
        for (uint32_t x = 0; x < image.Width(); ++x)
            sum += image.GetColor(x, y);
    }
    return sum;
}

void CheckPngRoundTrip(const DIVAImage& image)
{
    if (!image.CanWritePng() || uint64_t(image.Width()) * image.Height() > kMaxRoundTripPixels)
        return;
    MemoryStream png;
    FuzzExpect(image.WritePng(png), "a decoded image cannot be written as PNG");
    png.SetCursor(0);
    StrongRef<DIVAImage> back(new DIVAImage());
    back->LoadFromStream(png, 0);
    FuzzExpect(back->Width() == image.Width() && back->Height() == image.Height(), "a written PNG changes size");
    for (uint32_t y = 0; y < image.Height(); ++y) {
        for (uint32_t x = 0; x < image.Width(); ++x)
            FuzzExpect(back->GetColor(x, y) == image.GetColor(x, y), "a written PNG changes a pixel");
    }
}

void Run(const uint8_t* data, size_t size)
{
    FuzzEngineState();
    StrongRef<DIVAImage> image(new DIVAImage());
    for (uint32_t transform : {0u, DIVAImage::POW_TWO | DIVAImage::PREMULTIPLY_ALPHA,
                               DIVAImage::QUANTIZE | DIVAImage::TRUECOLOR}) {
        FixedBufferStream stream;
        stream.OpenReadOnly(data, uint32_t(size));
        image->LoadFromStream(stream, transform);
        if (!image->Bitmap())
            continue;
        ReadEdgeRows(*image.Get());
        if (transform == 0)
            CheckPngRoundTrip(*image.Get());
        // A forged size costs a large decode: once is enough.
        if (uint64_t(image->Width()) * image->Height() > kMaxTransformedPixels)
            break;
    }
}

std::vector<FuzzSeed> Seeds(bool jpeg)
{
    std::vector<FuzzSeed> seeds;
    for (NamedImageFile& file : ImageFixtureSet()) {
        if ((file.name.rfind("jpeg", 0) == 0) == jpeg)
            seeds.push_back({file.name, std::move(file.bytes)});
    }
    if (jpeg) {
        JpegFixture pattern;
        pattern.width = 13;
        pattern.height = 11;
        for (uint32_t y = 0; y < pattern.height; ++y) {
            for (uint32_t x = 0; x < pattern.width; ++x) {
                const uint32_t rgba = PatternRGBA(x, y);
                pattern.samples.insert(pattern.samples.end(), {uint8_t(rgba), uint8_t(rgba >> 8), uint8_t(rgba >> 16)});
            }
        }
        seeds.push_back({"jpeg-pattern", EncodeJpeg(pattern)});
        pattern.appMarker = false;
        seeds.push_back({"jpeg-no-app-marker", EncodeJpeg(pattern)});
    }
    return seeds;
}

std::vector<FuzzSeed> PngSeeds() { return Seeds(false); }
std::vector<FuzzSeed> JpegSeeds() { return Seeds(true); }

}  // namespace

CORVANTA_FUZZ_TARGET(png, Run, PngSeeds)
CORVANTA_FUZZ_TARGET(jpeg, Run, JpegSeeds)
