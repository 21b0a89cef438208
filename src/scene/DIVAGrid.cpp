/*
 * Keeps a grid's tiles as one flat word array of width * height and exposes it to scripts, streams
 * and serialization. Resizing or reading serialized data rebuilds the array as zeros through
 * AllocateTiles, and every access goes through TileIndex, so a grid whose array could not be made
 * acts as all zeros. Serialized tiles are deflated and base64 encoded into "mData", and read back
 * by decoding and then inflating straight into the array. Script methods read a cell from their
 * arguments and change tiles only through GetTile and SetTile, so cells outside the grid are
 * ignored.
 */
#include "scene/DIVAGrid.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "data/ScriptableStream.h"
#include "util/Compression.h"
#include "util/FixedBufferStream.h"
#include "util/TextUtil.h"

namespace {

// The tile array's byte size must fit 32 bits, because its byte counts are passed on as uint32_t.
constexpr uint64_t kMaxTileBytes = 0xFFFFFFFFu;

}  // namespace

DIVAGrid::DIVAGrid()
{
    DeclareTypeRecord<DIVAGrid, DIVAGridSpace>(this);
}

void DIVAGrid::SetTile(GridCell cell, uint32_t value)
{
    // TileIndex answers -1 both for cells outside the grid and for cells past the array, so this
    // one test covers both.
    const int64_t index = TileIndex(cell);
    if (index >= 0)
        tiles_[uint32_t(index)] = value;
}

void DIVAGrid::SetRow(int32_t y, const uint32_t* values, uint32_t count)
{
    // Clamped to the width so that a long row never spills into the next one; e.g. 5 values on a
    // 3-wide grid set only columns 0 to 2 of row y.
    const uint32_t columns = std::min(count, uint32_t(Width()));
    for (uint32_t x = 0; x < columns; ++x)
        SetTile({int32_t(x), y}, values[x]);
}

// Zeroed: a failed or short fill leaves no stale memory in the tiles.
void DIVAGrid::AllocateTiles()
{
    // Cleared first so that every early return leaves no tiles at all, rather than an array of the
    // old size.
    tiles_.Clear();
    const uint64_t count = uint64_t(Width()) * uint64_t(Height());
    // Example: 65536 x 16384 cells are 2^30 words, which is 2^32 bytes, one past the limit, so
    // such a grid gets no tiles.
    if (count == 0 || count * sizeof(uint32_t) > kMaxTileBytes)
        return;
    try {
        tiles_.Init(uint32_t(count));
    } catch (const std::bad_alloc&) {
        return;
    }
    std::fill(tiles_.begin(), tiles_.end(), 0u);
}

void DIVAGrid::OnResize()
{
    AllocateTiles();
}

uint32_t DIVAGrid::StreamTilesIn(StreamBase& stream)
{
    // A read may move fewer bytes than the array holds; the tiles past what arrived keep their
    // earlier values.
    return tiles_.Empty() ? 0 : stream.ReadBytes(tiles_.Data(), tiles_.Count() * uint32_t(sizeof(uint32_t)));
}

uint32_t DIVAGrid::StreamTilesOut(StreamBase& stream)
{
    return tiles_.Empty() ? 0 : stream.WriteBytes(tiles_.Data(), tiles_.Count() * uint32_t(sizeof(uint32_t)));
}

// The whole text is decoded, then inflated into the tiles themselves: the
// stream over them takes no byte past their end, and that short write ends
// the inflation, so no save expands beyond the grid.
bool DIVAGrid::ReadTileData(const char* text, size_t length)
{
    DynArray<uint8_t> packed;
    // Base64 yields at most 3 bytes per 4 characters, and the extra 3 leave room for a final
    // partial group; e.g. 10 characters give a buffer of 2 * 3 + 3 = 9 bytes.
    const uint64_t capacity = uint64_t(length) / 4 * 3 + 3;
    if (capacity > kMaxTileBytes)
        return false;
    try {
        packed.Init(uint32_t(capacity));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The inflater reads only the bytes that were actually decoded, not the rest of the buffer.
    const uint32_t decoded = DecodeBase64String(std::string_view(text, length), packed.Data(), packed.Count());
    FixedBufferStream in;
    in.OpenReadOnly(packed.Data(), decoded);
    FixedBufferStream out;
    out.Open(tiles_.Data(), tiles_.Count() * uint32_t(sizeof(uint32_t)));
    const int result = InflateBetweenStreams(in, out);
    // A result of 0 counts as success, and so does -1, but only when the output cursor has reached
    // its capacity, that is when every tile was filled.
    return result == 0 || (result == -1 && out.GetCursor() == out.Capacity());
}

void DIVAGrid::ReadSerialized(LuaStackView& view, DIVADeserializer* deserializer)
{
    // The base reads the grid space first, so the allocation below uses the width and height that
    // were just read.
    DIVAGridSpace::ReadSerialized(view, deserializer);
    AllocateTiles();
    lua_State* L = view.State();
    if (!lua_istable(L, -1))
        return;
    lua_getfield(L, -1, "mData");
    // Without tiles there is nothing to fill, so the text is not even decoded.
    if (lua_type(L, -1) == LUA_TSTRING && !tiles_.Empty()) {
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        ReadTileData(text, length);
    }
    // Pops only the "mData" value pushed by lua_getfield and leaves the table for the caller.
    lua_pop(L, 1);
}

void DIVAGrid::WriteSerialized(LuaStackView& view, DIVASerializer* serializer)
{
    DIVAGridSpace::WriteSerialized(view, serializer);
    DynArray<uint8_t> packed;
    // When deflation fails no "mData" field is written, and reading such data back leaves every
    // tile 0.
    if (DeflateToArray(tiles_.Data(), tiles_.Count() * uint32_t(sizeof(uint32_t)), packed) != 0)
        return;
    std::string text;
    EncodeBase64String(text, packed.Data(), packed.Count());
    view.WriteFieldString("mData", text.c_str());
}

// Script methods ------------------------------------------------------------------

namespace {

// Every tile script method takes its cell from the arguments starting at index 2, right after
// self.
GridCell ReadCell(LuaStackView& view) { return DIVAGridSpace::ReadScriptCell(view, 2); }

template <class Change>
int ChangeTileFlags(lua_State* L, Change change)
{
    LuaStackView view(L);
    DIVAGrid* self = ScriptSelf<DIVAGrid>(view, "UNNN");
    if (self) {
        const GridCell cell = ReadCell(view);
        // A read-modify-write of one tile with the mask from argument 4, default 0; a cell outside
        // the grid reads 0 and its write is dropped.
        self->SetTile(cell, change(self->GetTile(cell), view.ReadUInt32(4, 0)));
    }
    return 0;
}

using StreamTiles = uint32_t (DIVAGrid::*)(StreamBase&);

int StreamFromScript(lua_State* L, StreamTiles move)
{
    LuaStackView view(L);
    DIVAGrid* self = ScriptSelf<DIVAGrid>(view, "UU");
    if (!self)
        return 0;
    // Nothing is pushed when self or the stream is missing; a stream without a current native
    // stream pushes 0 bytes moved.
    ScriptableStream* stream = view.GetObject<ScriptableStream>(2, false);
    if (!stream)
        return 0;
    StreamBase* native = stream->CurrentStream();
    view.PushUInt(native ? (self->*move)(*native) : 0);
    return 1;
}

}  // namespace

int DIVAGrid::clearTileFlags(lua_State* L)
{
    return ChangeTileFlags(L, [](uint32_t tile, uint32_t mask) { return tile & ~mask; });
}

int DIVAGrid::getTile(lua_State* L)
{
    LuaStackView view(L);
    DIVAGrid* self = ScriptSelf<DIVAGrid>(view, "UNN");
    if (!self)
        return 0;
    view.PushUInt(self->GetTile(ReadCell(view)));
    return 1;
}

int DIVAGrid::getTileFlags(lua_State* L)
{
    LuaStackView view(L);
    DIVAGrid* self = ScriptSelf<DIVAGrid>(view, "UNNN");
    if (!self)
        return 0;
    // Answers only those bits of the tile that are set in the mask, so the default mask 0 always
    // answers 0.
    view.PushUInt(self->GetTile(ReadCell(view)) & view.ReadUInt32(4, 0));
    return 1;
}

int DIVAGrid::setRow(lua_State* L)
{
    LuaStackView view(L);
    DIVAGrid* self = ScriptSelf<DIVAGrid>(view, "UN");
    if (!self)
        return 0;
    // The arguments after self and the row number are the row's values. Example: setRow(g, 2, 7,
    // 8, 9) on a 2-wide grid has 3 values, keeps 7 and 8, and writes row index 1, since the row
    // number is 1-based and defaults to 1.
    const int values = lua_gettop(L) - 2;
    std::vector<uint32_t> row(values > 0 ? std::min(uint32_t(values), uint32_t(self->Width())) : 0);
    for (uint32_t x = 0; x < row.size(); ++x)
        row[x] = view.ReadUInt32(3 + int(x), 0);
    self->SetRow(int32_t(view.ReadUInt32(2, 1) - 1u), row.data(), uint32_t(row.size()));
    return 0;
}

int DIVAGrid::setTile(lua_State* L)
{
    LuaStackView view(L);
    DIVAGrid* self = ScriptSelf<DIVAGrid>(view, "UNNN");
    if (self)
        self->SetTile(ReadCell(view), view.ReadUInt32(4, 0));
    return 0;
}

int DIVAGrid::setTileFlags(lua_State* L)
{
    return ChangeTileFlags(L, [](uint32_t tile, uint32_t mask) { return tile | mask; });
}

int DIVAGrid::streamTilesIn(lua_State* L) { return StreamFromScript(L, &DIVAGrid::StreamTilesIn); }

int DIVAGrid::streamTilesOut(lua_State* L) { return StreamFromScript(L, &DIVAGrid::StreamTilesOut); }

int DIVAGrid::toggleTileFlags(lua_State* L)
{
    return ChangeTileFlags(L, [](uint32_t tile, uint32_t mask) { return tile ^ mask; });
}

void DIVAGrid::RegisterScriptMethods(LuaStackView& view)
{
    DIVAGridSpace::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"clearTileFlags", &DIVAGrid::clearTileFlags},
        {"getTile", &DIVAGrid::getTile},
        {"getTileFlags", &DIVAGrid::getTileFlags},
        {"setRow", &DIVAGrid::setRow},
        {"setTile", &DIVAGrid::setTile},
        {"setTileFlags", &DIVAGrid::setTileFlags},
        {"streamTilesIn", &DIVAGrid::streamTilesIn},
        {"streamTilesOut", &DIVAGrid::streamTilesOut},
        {"toggleTileFlags", &DIVAGrid::toggleTileFlags},
        {nullptr, nullptr},
    };
    // The methods go into the table at the top of the stack.
    luaL_register(view.State(), nullptr, methods);
}
