/*
 * Builds the bodies of surface and texture resources and one test package from them. SurfaceBody
 * writes five header words and then, per level, its raw size, width, height, compressed size and
 * zlib data. MalformedSurfaces copies valid bodies and patches bytes at fixed offsets: byte 12 is
 * the level count's low byte, and byte 20 starts the first level's raw size. TexturePackage adds
 * the resources and names each one as it is added.
 */
#include "support/SurfaceFixtures.h"

#include <zlib.h>

#include <cstring>

namespace surface_fixtures {

namespace {

void PutU32(std::string& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(char((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string Compress(const std::string& raw)
{
    // compressBound is the largest possible output, and the string is cut to the length compress2
    // reports.
    uLongf length = compressBound(uLong(raw.size()));
    std::string out(length, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(raw.data()),
              uLong(raw.size()), Z_BEST_COMPRESSION);
    out.resize(length);
    return out;
}

std::string Pixels(uint32_t width, uint32_t height, uint32_t rgba)
{
    std::string pixels;
    // Each pixel is the four bytes of rgba, low byte first: a 2 x 2 level takes 16 bytes.
    for (uint32_t i = 0; i < width * height; ++i)
        PutU32(pixels, rgba);
    return pixels;
}

std::string SurfaceBody(uint32_t glFormat, const std::vector<Level>& levels, uint32_t byteSize)
{
    std::string body;
    PutU32(body, glFormat);
    PutU32(body, 0);
    PutU32(body, 0x5EED);  // reserved
    PutU32(body, uint32_t(levels.size()));
    // The byte size is the caller's value, not derived from the levels.
    PutU32(body, byteSize);
    for (const Level& level : levels) {
        const std::string data = Compress(level.pixels);
        // The raw size is the length of the uncompressed pixels, not width x height x 4, so cases
        // can give it any value.
        PutU32(body, uint32_t(level.pixels.size()));
        PutU32(body, level.width);
        PutU32(body, level.height);
        PutU32(body, uint32_t(data.size()));
        body += data;
    }
    return body;
}

std::vector<Level> AtlasLevels()
{
    std::string top;
    for (uint32_t y = 0; y < 4; ++y)
        top += Pixels(2, 1, kRed) + Pixels(2, 1, kBlue);
    return {{4, 4, top}, {2, 2, Pixels(2, 2, kGreen)}, {1, 1, Pixels(1, 1, kGreen)}};
}

std::string AtlasBody()
{
    return SurfaceBody(kGlRgba, AtlasLevels(), kAtlasBytes);
}

std::string TextureBody(uint32_t surfaceIndex, uint32_t width, uint32_t height, const float (&uv)[6],
                        uint32_t words)
{
    std::string body;
    PutU32(body, surfaceIndex);
    PutU32(body, width);
    PutU32(body, height);
    for (float value : uv) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        PutU32(body, bits);
    }
    // 3 words and 6 floats make 9 words. words cuts the body to that many words or pads it with
    // zeros: 2 keeps only the surface index and the width.
    body.resize(size_t(words) * 4);
    return body;
}

std::vector<Case> MalformedSurfaces()
{
    const Level small{2, 2, Pixels(2, 2, kRed)};
    std::vector<Case> cases;
    // Every level is valid, so only the count of 21 sets this body apart from a good one.
    cases.push_back({"21 levels", SurfaceBody(kGlRgba, std::vector<Level>(21, small), 0), false});
    cases.push_back({"no level", SurfaceBody(kGlRgba, {}, 0), false});
    cases.push_back({"GL_RGB format", SurfaceBody(0x1907, {small}, 0), false});
    // Ten bytes end inside the third header word, before the level count at byte 12.
    cases.push_back({"body cut before the level count", AtlasBody().substr(0, 10), false});

    std::string record = SurfaceBody(kGlRgba, {small}, 0);
    record[12] = 2;  // two levels, one present: the second record is past the end
    cases.push_back({"record past the end", record, false});

    std::string data = SurfaceBody(kGlRgba, {small}, 0);
    data.resize(data.size() - 3);  // the compressed data runs past the end
    cases.push_back({"data past the end", data, false});

    std::string rawShort = SurfaceBody(kGlRgba, {small}, 0);
    rawShort[20] = 15;  // raw size 15 < 2 x 2 x 4
    cases.push_back({"raw size below width and height", rawShort, false});

    std::string huge = SurfaceBody(kGlRgba, {small}, 0);
    huge.replace(20, 4, std::string("\xFF\xFF\xFF\x7F", 4));  // far more than its data can give
    cases.push_back({"raw size beyond any inflation", huge, false});

    std::string inflatesShort = SurfaceBody(kGlRgba, {small}, 0);
    inflatesShort[20] = 20;  // 16 bytes inflate into a 20-byte level
    cases.push_back({"level inflates short", inflatesShort, true});

    // Pixels for 3 x 2 (24 bytes) are stored under a level declared 2 x 2.
    std::string inflatesLong = SurfaceBody(kGlRgba, {{2, 2, Pixels(3, 2, kRed)}}, 0);
    inflatesLong[20] = 16;  // 24 bytes do not fit the 16 the level takes
    cases.push_back({"level inflates long", inflatesLong, true});

    std::string corrupt = SurfaceBody(kGlRgba, {small}, 0);
    corrupt[corrupt.size() - 1] ^= 0x55;  // the checksum no longer matches
    cases.push_back({"bad checksum", corrupt, true});
    return cases;
}

PackageWriter TexturePackage()
{
    const float left[6] = {0.5f, 0, 0, 1, 0, 0};
    const float right[6] = {0.5f, 0, 0, 1, 0.5f, 0};
    PackageWriter writer;
    // Entry indices follow the order of these calls, from 0 for the atlas to 10 for the model.
    // AddName links each name to the index just returned.
    writer.AddName("atlas", writer.AddResource("SRF1", AtlasBody()));
    writer.AddName("left", writer.AddResource("TEX1", TextureBody(ATLAS, 2, 4, left)));
    writer.AddName("right", writer.AddResource("TEX1", TextureBody(ATLAS, 2, 4, right)));
    // Declares 3 x 5 and cuts the body to 2 words, dropping the height and all uv values.
    writer.AddName("short", writer.AddResource("TEX1", TextureBody(ATLAS, 3, 5, right, 2)));
    writer.AddName("blob", writer.AddBlob("not a surface"));
    writer.AddName("to_blob", writer.AddResource("TEX1", TextureBody(BLOB, 1, 1, left)));
    writer.AddName("self", writer.AddResource("TEX1", TextureBody(SELF, 1, 1, left)));
    // Each of ping and pong names the other's constant as its surface, and self names its own.
    writer.AddName("ping", writer.AddResource("TEX1", TextureBody(PONG, 1, 1, left)));
    writer.AddName("pong", writer.AddResource("TEX1", TextureBody(PING, 1, 1, left)));
    writer.AddName("to_model", writer.AddResource("TEX1", TextureBody(MODEL, 1, 1, left)));
    // The model resource is only 16 zero bytes under the tag "MDL1".
    writer.AddName("model", writer.AddResource("MDL1", std::string(16, '\0')));
    return writer;
}

}  // namespace surface_fixtures
