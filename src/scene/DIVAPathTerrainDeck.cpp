/*
 * Keeps per-terrain data in two flat arrays: a mask per terrain and a float vector per terrain,
 * with terrain t (counting from 1) at mask index t - 1 and at vector offset (t - 1) * vector size.
 * Reserve must run before any other call has effect, since it is the only place the counts are
 * set; until then HasTerrain rejects every terrain. The Lua getters and setters read the terrain
 * from argument 2 through ReadTerrain and give no values for a terrain the deck lacks.
 */
#include "scene/DIVAPathTerrainDeck.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace {

// Both arrays must fit this many bytes; for example 1024 terrains with vectors of 2^20 floats make
// 2^30 components, or 2^32 bytes, which is one more than the limit and is refused.
constexpr uint64_t kMaxBytes = 0xFFFFFFFFu;

// The 1-based terrain of argument 2 (default 1) when the deck has it, else 0.
uint32_t ReadTerrain(LuaStackView& view, const DIVAPathTerrainDeck& deck)
{
    const uint32_t terrain = view.ReadUInt32(2, 1);
    return deck.HasTerrain(terrain) ? terrain : 0;
}

}  // namespace

DIVAPathTerrainDeck::DIVAPathTerrainDeck()
{
    DeclareTypeRecord<DIVAPathTerrainDeck, DIVALuaObject>(this);
}

bool DIVAPathTerrainDeck::Reserve(uint32_t terrainCount, uint32_t vectorSize)
{
    // Emptying the deck first means a refused or failed call leaves counts of zero, so every
    // terrain is then outside the deck.
    masks_.Clear();
    vectors_.Clear();
    terrainCount_ = vectorSize_ = 0;
    // The product is taken in 64 bits so two large 32-bit counts cannot wrap into a small,
    // accepted size.
    const uint64_t components = uint64_t(terrainCount) * vectorSize;
    if (uint64_t(terrainCount) * sizeof(uint32_t) > kMaxBytes || components * sizeof(float) > kMaxBytes)
        return false;
    try {
        masks_.Init(terrainCount);
        vectors_.Init(uint32_t(components));
    } catch (const std::bad_alloc&) {
        // Init of the vectors can throw after the masks were already sized, so the masks are
        // emptied again.
        masks_.Clear();
        return false;
    }
    std::fill(masks_.begin(), masks_.end(), 0xFFFFFFFFu);
    std::fill(vectors_.begin(), vectors_.end(), 0.0f);
    // The counts are set last, only once both arrays exist and are filled.
    terrainCount_ = terrainCount;
    vectorSize_ = vectorSize;
    return true;
}

void DIVAPathTerrainDeck::SetMask(uint32_t terrain, uint32_t mask)
{
    if (HasTerrain(terrain))
        masks_[terrain - 1] = mask;
}

void DIVAPathTerrainDeck::SetVector(uint32_t terrain, const float* values, uint32_t count)
{
    if (!HasTerrain(terrain))
        return;
    // The offset is multiplied in 64 bits, matching the size check in Reserve.
    float* vector = vectors_.Data() + uint64_t(terrain - 1) * vectorSize_;
    // Components past the copied count keep their earlier values.
    std::copy(values, values + std::min(count, vectorSize_), vector);
}

int DIVAPathTerrainDeck::reserve(lua_State* L)
{
    LuaStackView view(L);
    DIVAPathTerrainDeck* self = ScriptSelf<DIVAPathTerrainDeck>(view, "UN");
    // The result of Reserve is not passed back to the script; a refused size is seen only as an
    // empty deck.
    if (self)
        self->Reserve(view.ReadUInt32(2, 0), view.ReadUInt32(3, 0));
    return 0;
}

int DIVAPathTerrainDeck::getMask(lua_State* L)
{
    LuaStackView view(L);
    DIVAPathTerrainDeck* self = ScriptSelf<DIVAPathTerrainDeck>(view, "UN");
    const uint32_t terrain = self ? ReadTerrain(view, *self) : 0;
    if (terrain == 0)
        return 0;
    view.PushUInt(self->Mask(terrain));
    return 1;
}

int DIVAPathTerrainDeck::setMask(lua_State* L)
{
    LuaStackView view(L);
    DIVAPathTerrainDeck* self = ScriptSelf<DIVAPathTerrainDeck>(view, "UNN");
    // The terrain is passed unchecked because SetMask ignores terrains outside the deck; the mask
    // is read signed and cast, so -1 from a script gives all 32 bits set.
    if (self)
        self->SetMask(view.ReadUInt32(2, 1), uint32_t(view.ReadInt32(3, 0)));
    return 0;
}

int DIVAPathTerrainDeck::getTerrainVec(lua_State* L)
{
    LuaStackView view(L);
    DIVAPathTerrainDeck* self = ScriptSelf<DIVAPathTerrainDeck>(view, "UN");
    const uint32_t terrain = self ? ReadTerrain(view, *self) : 0;
    if (terrain == 0)
        return 0;
    // Each component is pushed as its own return value.
    const uint32_t size = self->VectorSize();
    // A vector longer than the Lua stack can take gives no value.
    if (size > uint32_t(INT32_MAX) || !lua_checkstack(L, int(size)))
        return 0;
    const float* vector = self->Vector(terrain);
    for (uint32_t k = 0; k < size; ++k)
        view.PushFloat(vector[k]);
    return int(size);
}

int DIVAPathTerrainDeck::setTerrainVec(lua_State* L)
{
    LuaStackView view(L);
    DIVAPathTerrainDeck* self = ScriptSelf<DIVAPathTerrainDeck>(view, "UN");
    const uint32_t terrain = self ? ReadTerrain(view, *self) : 0;
    if (terrain == 0)
        return 0;
    // Arguments after self and the terrain are the values; with a vector size of 4 and two values
    // given, only components 0 and 1 change, and values beyond the size are dropped.
    const int given = lua_gettop(L) - 2;
    std::vector<float> values(std::min(uint32_t(std::max(given, 0)), self->VectorSize()));
    for (uint32_t k = 0; k < values.size(); ++k)
        values[k] = view.ReadFloat(3 + int(k), 0.0f);
    self->SetVector(terrain, values.data(), uint32_t(values.size()));
    return 0;
}

void DIVAPathTerrainDeck::RegisterScriptMethods(LuaStackView& view)
{
    // The table is static so the registered array outlives the call.
    static const luaL_Reg methods[] = {
        {"reserve", &DIVAPathTerrainDeck::reserve},
        {"getMask", &DIVAPathTerrainDeck::getMask},
        {"setMask", &DIVAPathTerrainDeck::setMask},
        {"getTerrainVec", &DIVAPathTerrainDeck::getTerrainVec},
        {"setTerrainVec", &DIVAPathTerrainDeck::setTerrainVec},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
