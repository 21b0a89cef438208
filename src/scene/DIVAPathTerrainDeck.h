#pragma once
// Per-terrain data of path searches: a mask that makes a terrain passable
// for a finder's mask, and a vector of numbers from which the finder derives
// extra move costs. Terrains count from 1 (a tile's low 28 bits).

#include <cstdint>

#include "core/ScriptBinding.h"
#include "util/DynArray.h"

class DIVAPathTerrainDeck : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAPathTerrainDeck)

    DIVAPathTerrainDeck();

    // Masks of all bits and zero vectors; a count whose vectors or masks do
    // not fit 32 bits of bytes leaves an empty deck. False when refused.
    bool Reserve(uint32_t terrainCount, uint32_t vectorSize);
    uint32_t TerrainCount() const { return terrainCount_; }
    uint32_t VectorSize() const { return vectorSize_; }
    bool HasTerrain(uint32_t terrain) const { return terrain >= 1 && terrain <= terrainCount_; }
    // For terrains that HasTerrain accepts.
    uint32_t Mask(uint32_t terrain) const { return masks_[terrain - 1]; }
    const float* Vector(uint32_t terrain) const { return vectors_.Data() + uint64_t(terrain - 1) * vectorSize_; }
    // Nothing for a terrain outside the deck.
    void SetMask(uint32_t terrain, uint32_t mask);
    // Components 0 .. min(count, vector size) - 1.
    void SetVector(uint32_t terrain, const float* values, uint32_t count);

    void RegisterScriptMethods(LuaStackView& view) override;

    static int reserve(lua_State* L);
    static int getMask(lua_State* L);
    static int setMask(lua_State* L);
    static int getTerrainVec(lua_State* L);
    static int setTerrainVec(lua_State* L);

private:
    DynArray<uint32_t> masks_;
    DynArray<float> vectors_;
    uint32_t terrainCount_ = 0;
    uint32_t vectorSize_ = 0;
};
