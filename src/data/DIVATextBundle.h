#pragma once
// One translation catalogue in the gettext MO format, of either byte order.
// The bundle keeps its own copy of the catalogue's bytes and answers lookups
// straight from them through the catalogue's hash table.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/ScriptBinding.h"

class DIVADataBuffer;

class DIVATextBundle : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVATextBundle)

    DIVATextBundle();

    void RegisterScriptMethods(LuaStackView& view) override;

    void Clear();
    bool LoadFromBuffer(DIVADataBuffer& buffer);
    bool LoadFromFile(const char* path);
    // Takes a copy of the catalogue; false (and empty) when it is unusable.
    bool LoadFromBytes(const void* bytes, size_t length);
    bool IsLoaded() const { return bytes_ != nullptr; }

    static uint32_t HashKey(const char* key);
    // The index of the entry whose untranslated text is `key`, or -1.
    int64_t FindString(const char* key) const;
    const char* TranslationAt(uint32_t index) const;

    static int load(lua_State* L);
    static int lookup(lua_State* L);

private:
    uint32_t Word(uint64_t offset) const;
    bool HasValidTables() const;

    std::unique_ptr<uint8_t[]> bytes_;
    size_t size_ = 0;
    bool byteSwapped_ = false;
    uint32_t stringCount_ = 0;
    uint32_t originalsOffset_ = 0;
    uint32_t translationsOffset_ = 0;
    uint32_t hashSize_ = 0;
    uint32_t hashOffset_ = 0;
};
