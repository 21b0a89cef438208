#include "data/DIVAJsonParser.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <jansson.h>

#include "util/ByteOrder.h"

namespace {

// The parser refuses deeper documents itself; encoding stops at the same
// depth, so neither side recurses without bound.
constexpr int kMaxDepth = JSON_PARSER_MAX_DEPTH;
// The flags a script may pass: the indent width and the published flags.
constexpr size_t kScriptFlags = 0x1F | JSON_COMPACT | JSON_ENSURE_ASCII | JSON_SORT_KEYS |
                                JSON_PRESERVE_ORDER | JSON_ENCODE_ANY;

struct JsonReleaser {
    void operator()(json_t* value) const { json_decref(value); }
};

// Pushes the Lua form of `value`; false (nothing pushed) when the Lua stack
// cannot grow that deep.
bool PushJsonValue(lua_State* L, json_t* value)
{
    if (!lua_checkstack(L, 3))
        return false;
    switch (json_typeof(value)) {
    case JSON_OBJECT: {
        lua_newtable(L);
        const char* key;
        json_t* member;
        json_object_foreach(value, key, member) {
            if (!PushJsonValue(L, member)) {
                lua_pop(L, 1);
                return false;
            }
            lua_setfield(L, -2, key);
        }
        return true;
    }
    case JSON_ARRAY: {
        lua_newtable(L);
        for (size_t i = 0; i < json_array_size(value); ++i) {
            if (!PushJsonValue(L, json_array_get(value, i))) {
                lua_pop(L, 1);
                return false;
            }
            lua_rawseti(L, -2, int(i + 1));
        }
        return true;
    }
    case JSON_STRING:
        lua_pushstring(L, json_string_value(value));
        return true;
    case JSON_INTEGER:
        lua_pushnumber(L, lua_Number(json_integer_value(value)));
        return true;
    case JSON_REAL:
        lua_pushnumber(L, json_real_value(value));
        return true;
    case JSON_TRUE:
        lua_pushboolean(L, 1);
        return true;
    case JSON_FALSE:
        lua_pushboolean(L, 0);
        return true;
    case JSON_NULL:
    default:
        lua_pushlightuserdata(L, nullptr);
        return true;
    }
}

// Builds JSON values from Lua values. A table met again on its own path is a
// cycle, which JSON cannot hold: the whole conversion then fails.
class JsonEncoder {
public:
    explicit JsonEncoder(lua_State* L) : L_(L) {}

    bool Failed() const { return failed_; }

    // The JSON form of the value at `index`, or null for no value.
    json_t* Convert(int index)
    {
        index = index < 0 ? lua_gettop(L_) + index + 1 : index;
        switch (lua_type(L_, index)) {
        case LUA_TBOOLEAN:
            return json_boolean(lua_toboolean(L_, index));
        case LUA_TLIGHTUSERDATA:
            return json_null();
        case LUA_TNUMBER:
            return json_real(lua_tonumber(L_, index));
        case LUA_TSTRING: {
            size_t length;
            const char* text = lua_tolstring(L_, index, &length);
            return json_stringn(text, length);
        }
        case LUA_TTABLE:
            return ConvertTable(index);
        default:
            return nullptr;
        }
    }

private:
    json_t* ConvertTable(int index)
    {
        const void* identity = lua_topointer(L_, index);
        for (const void* open : path_)
            if (open == identity)
                return Fail();
        if (path_.size() >= size_t(kMaxDepth) || !lua_checkstack(L_, 3))
            return Fail();
        path_.push_back(identity);
        json_t* result = lua_objlen(L_, index) != 0 ? ConvertArray(index) : ConvertObject(index);
        path_.pop_back();
        if (failed_) {
            json_decref(result);
            return nullptr;
        }
        return result;
    }

    json_t* ConvertArray(int index)
    {
        json_t* array = json_array();
        for (int i = 1; !failed_; ++i) {
            lua_rawgeti(L_, index, i);
            json_t* element = Convert(-1);
            lua_pop(L_, 1);
            if (!element)
                break;
            json_array_append_new(array, element);
        }
        return array;
    }

    json_t* ConvertObject(int index)
    {
        json_t* object = json_object();
        lua_pushnil(L_);
        while (!failed_ && lua_next(L_, index) != 0) {
            if (lua_type(L_, -2) == LUA_TSTRING) {
                json_t* member = Convert(-1);
                // A key that is not UTF-8 is refused by jansson, which then
                // releases the member itself.
                if (member)
                    json_object_set_new(object, lua_tostring(L_, -2), member);
            }
            lua_pop(L_, 1);
        }
        if (failed_)
            lua_pop(L_, 1);  // the key lua_next left
        return object;
    }

    json_t* Fail()
    {
        failed_ = true;
        return nullptr;
    }

    lua_State* L_;
    std::vector<const void*> path_;
    bool failed_ = false;
};

// The body of a JSON string literal, escapes and all, is one jansson accepts.
bool IsStringBody(std::string_view body)
{
    std::string probe = "[\"";
    probe.append(body);
    probe += "\"]";
    json_error_t error;
    std::unique_ptr<json_t, JsonReleaser> value(json_loadb(probe.data(), probe.size(), JSON_ALLOW_NUL, &error));
    return value != nullptr;
}

// jansson takes a zero character in strings but not in object keys. Strings
// and keys both end at their first zero on the Lua side, so every literal is
// cut at its first "\u0000" escape; false when a cut-off tail is not a
// valid string body, so broken text stays broken.
bool CutStringsAtZero(std::string_view text, std::string& out)
{
    out.clear();
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i++];
        out += c;
        if (c != '"')
            continue;
        const size_t body = i;
        size_t cut = std::string_view::npos;
        while (i < text.size() && text[i] != '"') {
            if (text[i] == '\\' && i + 1 < text.size()) {
                if (cut == std::string_view::npos && text.compare(i, 6, "\\u0000") == 0)
                    cut = i;
                ++i;
            }
            ++i;
        }
        if (i == text.size())
            return false;  // an unterminated string
        if (cut == std::string_view::npos) {
            out.append(text.substr(body, i - body));
        } else {
            if (!IsStringBody(text.substr(cut, i - cut)))
                return false;
            out.append(text.substr(body, cut - body));
        }
        out += '"';
        ++i;
    }
    return true;
}

json_t* LoadDocument(std::string_view text)
{
    json_error_t error;
    json_t* document = json_loadb(text.data(), text.size(), JSON_ALLOW_NUL, &error);
    if (document || json_error_code(&error) != json_error_null_byte_in_key)
        return document;
    std::string cut;
    if (!CutStringsAtZero(text, cut))
        return nullptr;
    return json_loadb(cut.data(), cut.size(), 0, &error);
}

size_t EncodeFlags(lua_State* L)
{
    switch (lua_type(L, 2)) {
    case LUA_TNUMBER:
        return size_t(TruncateToU64Bits(lua_tonumber(L, 2))) & kScriptFlags;
    case LUA_TNIL:
        return JSON_INDENT(1);
    default:
        return 0;
    }
}

}  // namespace

DIVAJsonParser::DIVAJsonParser()
{
    DeclareTypeRecord<DIVAJsonParser, DIVALuaObject>(this);
}

int DIVAJsonParser::decode(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TSTRING)
        return 0;
    size_t length;
    const char* text = lua_tolstring(L, 1, &length);
    std::unique_ptr<json_t, JsonReleaser> document(LoadDocument(std::string_view(text, length)));
    if (!document || !PushJsonValue(L, document.get()))
        return 0;
    return 1;
}

int DIVAJsonParser::encode(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TTABLE)
        return 0;
    JsonEncoder encoder(L);
    std::unique_ptr<json_t, JsonReleaser> value(encoder.Convert(1));
    if (!value || encoder.Failed())
        return 0;
    char* text = json_dumps(value.get(), EncodeFlags(L));
    if (!text)
        return 0;
    lua_pushstring(L, text);
    std::free(text);
    return 1;
}

void DIVAJsonParser::PublishScriptConstants(LuaStackView& view)
{
    lua_State* L = view.State();
    static const luaL_Reg functions[] = {
        {"decode", &DIVAJsonParser::decode},
        {"encode", &DIVAJsonParser::encode},
        {nullptr, nullptr},
    };
    luaL_register(L, nullptr, functions);
    lua_pushlightuserdata(L, nullptr);
    lua_setfield(L, -2, "JSON_NULL");
    PublishConstants(view, {
        {"JSON_INDENT", 4},
        {"JSON_COMPACT", JSON_COMPACT},
        {"JSON_ENSURE_ASCII", JSON_ENSURE_ASCII},
        {"JSON_SORT_KEYS", JSON_SORT_KEYS},
        {"JSON_PRESERVE_ORDER", JSON_PRESERVE_ORDER},
        {"JSON_ENCODE_ANY", JSON_ENCODE_ANY},
    });
}
