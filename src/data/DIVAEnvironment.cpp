/*
 * Stores script-visible environment values as fields of the class table and raises
 * EVENT_VALUE_CHANGED on each change. The C++ setters push a key and a value on the main stack and
 * go through SetValueFromStack, as the script function setValue does. The file also fills the
 * system values, checks data files against the digests in the hash list, and exposes GUID, adapter
 * address, listener, value and verified functions to scripts.
 */
#include "data/DIVAEnvironment.h"

#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "util/Log.h"
#include "core/ScriptRuntime.h"
#include "platform/SystemInfo.h"
#include "util/Guid.h"
#include "util/Md5DigestStream.h"
#include "vfs/UserFolders.h"
#include "vfs/VfsFileStream.h"

namespace {

constexpr const char* kHashListName = "hashes.dat";

// Lua tables cannot take nil or NaN keys, so such keys are refused before lua_settable.
bool IsUsableKey(lua_State* L, int index)
{
    int type = lua_type(L, index);
    if (type == LUA_TNIL || type == LUA_TNONE)
        return false;
    return type != LUA_TNUMBER || !std::isnan(lua_tonumber(L, index));
}

// Each byte is written as two lower-case digits plus a terminator; the terminator of the last byte
// lands at text[32], and the string takes only the 32 digits.
std::string HexDigest(const std::array<uint8_t, 16>& digest)
{
    char text[33];
    for (size_t i = 0; i < digest.size(); ++i)
        std::snprintf(text + 2 * i, 3, "%02x", digest[i]);
    return std::string(text, 32);
}

// Twelve upper-case hexadecimal digits of the first adapter's address.
std::string DeviceId()
{
    // The array starts zero-filled, so the id is defined even when the read fills nothing.
    uint8_t address[6] = {};
    platform::ReadAdapterAddress(address);
    char text[13];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", address[0], address[1], address[2],
                  address[3], address[4], address[5]);
    return text;
}

// The kernel's name and release, as "Linux 6.1.0-18-amd64".
std::string SystemVersion()
{
    std::string name;
    std::string release;
    // When the platform cannot report its release, the value is a fixed text.
    if (!platform::ReadSystemRelease(name, release))
        return "LinuxUnknown";
    return name + " " + release;
}

// One record of the hash list: name length, name, 16 digest bytes. False
// when the record was cut short by the end of the list.
bool ReadHashRecord(StreamBase& list, std::string& name, std::array<uint8_t, 16>& stored)
{
    // The length is copied in the machine's byte order. When fewer than four bytes remain, it
    // stays 0 and the name is empty.
    uint8_t lengthBytes[4];
    uint32_t length = 0;
    bool whole = list.ReadBytes(lengthBytes, 4) == 4;
    if (whole)
        std::memcpy(&length, lengthBytes, 4);
    uint32_t before = list.GetCursor();
    name = list.ReadString(length);
    // A name that stopped short of its length marks the record incomplete.
    whole = whole && list.GetCursor() - before == length;
    // The digest starts zeroed, so a short read leaves defined bytes, though the record is then
    // reported incomplete anyway.
    stored.fill(0);
    return list.ReadBytes(stored.data(), 16) == 16 && whole;
}

// False when the file could not be opened for digesting.
bool DigestFile(const std::string& name, std::array<uint8_t, 16>& digest)
{
    VfsFileStream file;
    file.Open(name.c_str(), VfsFileStream::READ);
    Md5DigestStream md5;
    // Only whether the digest stream could bind to the file decides the result; the digest is read
    // after Close.
    bool bound = md5.Open(&file);
    md5.Close();
    digest = md5.Digest();
    return bound;
}

}  // namespace

DIVAEnvironment::DIVAEnvironment()
{
    DeclareTypeRecord<DIVAEnvironment, SingletonEventEmitter>(this);
}

void DIVAEnvironment::SetValueFromStack(lua_State* L)
{
    // Requires a key and a value on the stack; otherwise nothing happens.
    if (!L || lua_gettop(L) < 2)
        return;
    int top = lua_gettop(L);
    int key = top - 1;
    int value = top;
    if (!IsUsableKey(L, key))
        return;
    LuaStackView view(L);
    ScriptClassHolder* holder = GetScriptClassHolder();
    // Without a class table the stack is restored and no event is raised.
    if (!holder || !holder->PushClassTable(view)) {
        lua_settop(L, top);
        return;
    }
    lua_pushvalue(L, key);
    lua_pushvalue(L, value);
    // lua_settable pops the copied key and value; the settop then restores the original height.
    lua_settable(L, -3);
    lua_settop(L, top);

    // The captured indices still point at the original key and value, because the stack was put
    // back to top.
    RaiseEvent(EVENT_VALUE_CHANGED, [L, key, value](LuaStackView& target) {
        lua_pushvalue(L, key);
        lua_pushvalue(L, value);
        // A listener on another thread gets the copies moved onto its stack; on the same state
        // they stay where they were pushed.
        if (target.State() != L)
            lua_xmove(L, target.State(), 2);
        return 2;
    });
}

void DIVAEnvironment::SetStringValue(const char* key, const char* text)
{
    if (!key)
        return;
    ScopedLuaStackView view = MainStackView();
    lua_pushstring(view.State(), key);
    if (text)
        lua_pushstring(view.State(), text);
    else
        lua_pushnil(view.State());
    SetValueFromStack(view.State());
}

// The number comes before the key, the reverse of SetStringValue.
void DIVAEnvironment::SetNumberValue(double number, const char* key)
{
    if (!key)
        return;
    ScopedLuaStackView view = MainStackView();
    lua_pushstring(view.State(), key);
    lua_pushnumber(view.State(), number);
    SetValueFromStack(view.State());
}

void DIVAEnvironment::SetGfxModeChanged(bool flag)
{
    ScopedLuaStackView view = MainStackView();
    lua_pushstring(view.State(), "gfxmodeChanged");
    lua_pushboolean(view.State(), flag);
    SetValueFromStack(view.State());
}

void DIVAEnvironment::CallListenerFormatted(const char* name, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The lambda reads args, which is why va_end follows RaiseEvent. For example, format "ds" with
    // 5 and "x" gives the name and {5, "x"}.
    RaiseEvent(EVENT_VALUE_CHANGED, [&](LuaStackView& view) {
        lua_State* L = view.State();
        if (name)
            lua_pushstring(L, name);
        else
            lua_pushnil(L);
        lua_newtable(L);
        int next = 1;
        for (const char* letter = format ? format : ""; *letter; ++letter) {
            switch (*letter) {
            case 'd': lua_pushnumber(L, va_arg(args, int32_t)); break;
            case 'u': lua_pushnumber(L, va_arg(args, uint32_t)); break;
            case 'f': lua_pushnumber(L, va_arg(args, double)); break;
            case 's': {
                const char* text = va_arg(args, const char*);
                if (text)
                    lua_pushstring(L, text);
                else
                    lua_pushnil(L);
                break;
            }
            // continue skips lua_rawseti, so an unknown letter takes no argument and leaves no gap
            // in the array.
            default: continue;
            }
            lua_rawseti(L, -2, next++);
        }
        return 2;
    });
    va_end(args);
}

void DIVAEnvironment::FillSystemValues()
{
    SetStringValue("osBrand", "Linux");
    // The id is pushed as a string through c_str while the temporary is still alive.
    SetStringValue("udid", DeviceId().c_str());
    // Without a documents folder the value stays unset rather than naming a
    // folder at the root.
    std::string documents = UserFolders::Documents();
    if (!documents.empty())
        SetStringValue("documentDirectory", documents.c_str());
    SetStringValue("osVersion", SystemVersion().c_str());
}

void DIVAEnvironment::VerifyDataHashes()
{
    LogText(nullptr, "Hash validate: %s", kHashListName);
    VfsFileStream list;
    if (!list.Open(kHashListName, VfsFileStream::READ)) {
        LogText(nullptr, "\tCould not find hash file.\n");
        return;
    }
    int32_t fails = 0;
    int32_t records = 0;
    // Reads records until the cursor reaches the list's length.
    while (list.GetCursor() != list.GetLength()) {
        uint32_t start = list.GetCursor();
        // A record that is cut short still counts toward the total.
        ++records;
        std::string name;
        std::array<uint8_t, 16> stored;
        bool whole = ReadHashRecord(list, name, stored);
        std::array<uint8_t, 16> computed;
        // A file that cannot be digested counts as a failure and logs no digest.
        if (!DigestFile(name, computed)) {
            LogText(nullptr, "%s: Failed to generate runtime hash", name.c_str());
            ++fails;
        } else {
            // An incomplete record fails even when the digests agree.
            bool match = whole && computed == stored;
            if (!match)
                ++fails;
            LogText(nullptr, "%s: %s (%s)", name.c_str(), HexDigest(computed).c_str(), match ? "OK" : "FAIL");
        }
        if (list.GetCursor() == start)
            break;  // a stream that stopped moving would never reach its end
    }
    list.Close();
    LogText(nullptr, "\t%d fails for %d hashes.\n", fails, records);
    // A list with no records has no failures and so sets the flag to true.
    verified = fails == 0;
}

// A failing random source is a script error, raised the way Lua raises them.
int DIVAEnvironment::generateGUID(lua_State* L)
{
    std::optional<std::string> guid = GenerateGuidText();
    // luaL_error does not return normally; the return only satisfies the signature.
    if (!guid)
        return luaL_error(L, "%s", kRandomSourceFailure);
    lua_pushlstring(L, guid->data(), guid->size());
    return 1;
}

int DIVAEnvironment::getMACAddress(lua_State* L)
{
    lua_pushstring(L, AdapterAddressText().c_str());
    return 1;
}

int DIVAEnvironment::setListener(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAEnvironment* environment = Registry<DIVAEnvironment>())
        environment->StoreListenerFromScript(view);
    return 0;
}

int DIVAEnvironment::setValue(lua_State* L)
{
    // A non-string key is ignored silently.
    if (lua_type(L, 1) != LUA_TSTRING)
        return 0;
    // A missing value counts as nil: the key is removed.
    if (lua_gettop(L) < 2)
        lua_settop(L, 2);
    if (DIVAEnvironment* environment = Registry<DIVAEnvironment>())
        environment->SetValueFromStack(L);
    return 0;
}

int DIVAEnvironment::isVerified(lua_State* L)
{
    DIVAEnvironment* environment = Registry<DIVAEnvironment>();
    // Pushes false when the singleton is absent.
    lua_pushboolean(L, environment && environment->verified);
    return 1;
}

bool LuaGlobalIsSet(const char* name)
{
    // False without a script runtime or a name, and the main state is not touched.
    if (!RegistryHas<ScriptRuntime>() || !name)
        return false;
    ScopedLuaStackView view = MainStackView();
    lua_getglobal(view.State(), name);
    return !lua_isnil(view.State(), -1);
}

void DIVAEnvironment::PublishScriptConstants(LuaStackView& view)
{
    lua_State* L = view.State();
    // Publishes the event, connection-type and system-brand numbers as named constants before the
    // functions.
    PublishConstants(view, {
        {"EVENT_VALUE_CHANGED", EVENT_VALUE_CHANGED},
        {"CONNECTION_TYPE_NONE", CONNECTION_TYPE_NONE},
        {"CONNECTION_TYPE_WIFI", CONNECTION_TYPE_WIFI},
        {"CONNECTION_TYPE_WWAN", CONNECTION_TYPE_WWAN},
        {"OS_BRAND_ANDROID", OS_BRAND_ANDROID},
        {"OS_BRAND_IOS", OS_BRAND_IOS},
        {"OS_BRAND_OSX", OS_BRAND_OSX},
        {"OS_BRAND_LINUX", OS_BRAND_LINUX},
        {"OS_BRAND_WINDOWS", OS_BRAND_WINDOWS},
        {"OS_BRAND_UNAVAILABLE", OS_BRAND_UNAVAILABLE},
    });
    // Class-level functions only; this table has no instance methods.
    static const luaL_Reg functions[] = {
        {"generateGUID", &DIVAEnvironment::generateGUID},
        {"getMACAddress", &DIVAEnvironment::getMACAddress},
        {"setListener", &DIVAEnvironment::setListener},
        {"setValue", &DIVAEnvironment::setValue},
        {"isVerified", &DIVAEnvironment::isVerified},
        {nullptr, nullptr},
    };
    luaL_register(L, nullptr, functions);
}
