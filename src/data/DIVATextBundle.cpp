/*
 * Loads a binary string catalogue into a private copy of its bytes and answers lookups from it. A
 * 28-byte header holds a magic word that also fixes the byte order, a string count, the offsets of
 * an originals table and a translations table with 8-byte entries, and the size and offset of a
 * hash table. LoadFromBytes checks all of this once, so Word, FindString and TranslationAt later
 * read without bounds checks. FindString hashes a key and probes the hash table for the matching
 * original, and TranslationAt returns the string at the same index. Scripts reach this through
 * load and lookup.
 */
#include "data/DIVATextBundle.h"

#include <cstring>

#include "data/DIVADataBuffer.h"
#include "util/ByteOrder.h"
#include "vfs/BufferFiles.h"

namespace {

constexpr uint32_t kMagic = 0x950412DE;
constexpr uint32_t kSwappedMagic = 0xDE120495;
constexpr size_t kHeaderSize = 28;
// The probe step is taken modulo S - 2: smaller tables cannot be probed.
constexpr uint32_t kMinHashSize = 3;

uint32_t SwapBytes(uint32_t value) { return __builtin_bswap32(value); }

}  // namespace

DIVATextBundle::DIVATextBundle()
{
    DeclareTypeRecord<DIVATextBundle, DIVALuaObject>(this);
}

void DIVATextBundle::Clear()
{
    bytes_.reset();
    size_ = 0;
    byteSwapped_ = false;
    // Every failure path calls this, so a failed load leaves an empty bundle whose lookups all
    // miss.
    stringCount_ = originalsOffset_ = translationsOffset_ = hashSize_ = hashOffset_ = 0;
}

// The word at `offset`, which the caller has checked lies inside the bytes.
uint32_t DIVATextBundle::Word(uint64_t offset) const
{
    // Words are read little-endian and swapped when the magic showed the other byte order.
    uint32_t word = LoadLE32(bytes_.get() + offset);
    return byteSwapped_ ? SwapBytes(word) : word;
}

bool DIVATextBundle::LoadFromBuffer(DIVADataBuffer& buffer)
{
    LockedBytes bytes(buffer);
    return LoadFromBytes(bytes.Data(), bytes.Size());
}

// Through a temporary data buffer, as scripts load files.
bool DIVATextBundle::LoadFromFile(const char* path)
{
    // Cleared first, so a null path or a failed read leaves no earlier catalogue behind.
    Clear();
    if (!path)
        return false;
    DIVADataBuffer file;
    return LoadBufferFile(file, path) && LoadFromBuffer(file);
}

bool DIVATextBundle::LoadFromBytes(const void* bytes, size_t length)
{
    Clear();
    if (length < kHeaderSize)
        return false;
    // The bytes are copied, so the bundle does not depend on the caller's buffer afterwards.
    bytes_ = std::make_unique<uint8_t[]>(length);
    std::memcpy(bytes_.get(), bytes, length);
    size_ = length;
    // The magic itself is always read little-endian; reading kSwappedMagic means every later word
    // must be swapped.
    uint32_t magic = LoadLE32(bytes_.get());
    if (magic != kMagic && magic != kSwappedMagic) {
        Clear();
        return false;
    }
    byteSwapped_ = magic == kSwappedMagic;
    // Header words at offsets 8 to 24; the word at offset 4 is not read.
    stringCount_ = Word(8);
    originalsOffset_ = Word(12);
    translationsOffset_ = Word(16);
    hashSize_ = Word(20);
    hashOffset_ = Word(24);
    // Validating here, once, is what lets the later reads skip bounds checks.
    if (hashSize_ < kMinHashSize || !HasValidTables()) {
        Clear();
        return false;
    }
    return true;
}

// Every table lies inside the bytes, every string offset is followed by a
// terminating zero inside them, and every hash slot names an existing entry.
bool DIVATextBundle::HasValidTables() const
{
    // Each table entry is 8 bytes, and the 64-bit sums keep large offsets from wrapping past the
    // size check. Example: a count of 0x20000000 needs 4 GiB of table bytes, which no loaded
    // buffer provides.
    uint64_t tableBytes = uint64_t(stringCount_) * 8;
    if (uint64_t(originalsOffset_) + tableBytes > size_ || uint64_t(translationsOffset_) + tableBytes > size_ ||
        uint64_t(hashOffset_) + uint64_t(hashSize_) * 4 > size_)
        return false;
    // Any string offset at or before the last zero byte has a zero after it, so strcmp and
    // lua_pushstring stop inside the copy.
    const void* lastZero = memrchr(bytes_.get(), 0, size_);
    if (!lastZero)
        return false;
    uint64_t lastTerminator = uint64_t(static_cast<const uint8_t*>(lastZero) - bytes_.get());
    for (uint32_t i = 0; i < stringCount_; ++i) {
        // Only the offset word at +4 of each entry is checked; the word at +0 is never read.
        if (Word(uint64_t(originalsOffset_) + i * 8ull + 4) > lastTerminator ||
            Word(uint64_t(translationsOffset_) + i * 8ull + 4) > lastTerminator)
            return false;
    }
    for (uint32_t i = 0; i < hashSize_; ++i) {
        // Slot values run from 0, meaning empty, up to the string count, because FindString
        // subtracts 1 to get an index.
        if (Word(uint64_t(hashOffset_) + i * 4ull) > stringCount_)
            return false;
    }
    return true;
}

uint32_t DIVATextBundle::HashKey(const char* key)
{
    uint32_t h = 0;
    // Example: "ab" gives 97, then 97 * 16 + 98 = 1650.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(key); *c; ++c) {
        h = (h << 4) + *c;
        if (h >= 0x10000000)
            h ^= (h >> 28) * 0x10000010;  // folds the top four bits into bits 4-7 and clears them
    }
    return h;
}

int64_t DIVATextBundle::FindString(const char* key) const
{
    if (!bytes_)
        return -1;
    uint32_t h = HashKey(key);
    // Double hashing: the probe starts at h mod S and steps by 1 + h mod (S - 2). Example: with S
    // = 5 and h = 12 it starts at slot 2 with step 1 and visits slots 2, 3, 4, 0, 1.
    uint64_t start = h % hashSize_;
    uint64_t step = 1 + h % (hashSize_ - 2);
    uint64_t slot = start;
    do {
        uint32_t entry = Word(uint64_t(hashOffset_) + slot * 4);
        // An empty slot ends the search: the key is absent.
        if (entry == 0)
            return -1;
        uint32_t index = entry - 1;
        uint32_t offset = Word(uint64_t(originalsOffset_) + index * 8ull + 4);
        if (std::strcmp(key, reinterpret_cast<const char*>(bytes_.get() + offset)) == 0)
            return index;
        // The loop stops on returning to the start slot, so a full table without the key also ends
        // the search.
        slot = (slot + step) % hashSize_;
    } while (slot != start);
    return -1;
}

const char* DIVATextBundle::TranslationAt(uint32_t index) const
{
    // Nothing loaded or an index out of range gives null, which lua_pushstring turns into nil.
    if (!bytes_ || index >= stringCount_)
        return nullptr;
    uint32_t offset = Word(uint64_t(translationsOffset_) + index * 8ull + 4);
    return reinterpret_cast<const char*>(bytes_.get() + offset);
}

int DIVATextBundle::load(lua_State* L)
{
    LuaStackView view(L);
    DIVATextBundle* self = ScriptSelf<DIVATextBundle>(view, "U");
    if (!self)
        return 0;
    bool loaded = false;
    // Argument 2 may be a data buffer or a file path; anything else empties the bundle. The result
    // says whether loading succeeded.
    if (DIVADataBuffer* buffer = view.GetObject<DIVADataBuffer>(2, false))
        loaded = self->LoadFromBuffer(*buffer);
    else if (lua_type(L, 2) == LUA_TSTRING)
        loaded = self->LoadFromFile(lua_tostring(L, 2));
    else
        self->Clear();
    lua_pushboolean(L, loaded);
    return 1;
}

int DIVATextBundle::lookup(lua_State* L)
{
    LuaStackView view(L);
    DIVATextBundle* self = ScriptSelf<DIVATextBundle>(view, "US");
    if (!self)
        return 0;
    // A missing key argument gives nil. An unknown key gives back the key itself with false, and a
    // found one its translation with true.
    const char* key = view.ReadString(2, nullptr);
    if (!key) {
        lua_pushnil(L);
        return 1;
    }
    int64_t index = self->FindString(key);
    if (index < 0) {
        lua_pushvalue(L, 2);
        lua_pushboolean(L, 0);
    } else {
        lua_pushstring(L, self->TranslationAt(uint32_t(index)));
        lua_pushboolean(L, 1);
    }
    return 2;
}

void DIVATextBundle::RegisterScriptMethods(LuaStackView& view)
{
    static const luaL_Reg methods[] = {
        {"load", &DIVATextBundle::load},
        {"lookup", &DIVATextBundle::lookup},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
