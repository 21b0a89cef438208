/*
 * Registration starts at each root in IdForStackValue, which gives every distinct pointer identity
 * an id through IdentityId. Engine objects go into objects_ and are queued in pending_, tables go
 * into tables_, and the walk follows table values and each object's instance table. WriteDocument
 * then emits Lua source in this order: an init function holding the table fills and object inits,
 * the objects table of declarations, a call to init, and a return of the roots. The fills and
 * inits are written before the declarations because writing them can register more tables and
 * objects, which still need declaring. The one-shot script functions use a fresh serializer, while
 * serialize and the export methods let a script gather roots on one instance before writing.
 */
#include "data/DIVASerializer.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "core/ScriptRuntime.h"
#include "util/MemoryStream.h"
#include "vfs/VfsFileStream.h"

namespace {

// Deeper table chains are walked later, from the table initialisers, so
// registration never nests deeper than this on the C or the Lua stack.
constexpr uint32_t kMaxRegistrationDepth = 128;
// State tables nest inline in the document; Lua's parser accepts about 200
// nested constructors, and cycles would never end.
constexpr uint32_t kMaxInlineDepth = 64;

// True for the Lua reserved words, which can be neither bare names nor field names after a dot.
bool IsLuaKeyword(std::string_view name)
{
    static const char* const keywords[] = {
        "and", "break", "do", "else", "elseif", "end", "false", "for", "function", "if", "in",
        "local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while",
    };
    for (const char* keyword : keywords)
        if (name == keyword)
            return true;
    return false;
}

// A name the document may write bare: ASCII letters, digits and underscores, not starting with a
// digit and not a keyword. For example "Foo_2" passes, while "2Foo", "my-class" and "end" fail.
bool IsIdentifier(std::string_view name)
{
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        return false;
    for (char c : name) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        if (!letter && !(c >= '0' && c <= '9'))
            return false;
    }
    return !IsLuaKeyword(name);
}

// The bytes between the quotes of a Lua string literal that reads back as
// exactly `text`; plain text stays as it is.
std::string EscapedText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Bytes of 0x80 and above are copied unchanged; only quotes, backslashes and control bytes are
    // escaped.
    for (unsigned char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "\\%03u", unsigned(c));  // three digits: a digit may follow
            out += code;
        } else {
            out += char(c);
        }
    }
    return out;
}

// Used for keys, for class names, and for strings the long-bracket form cannot hold.
std::string QuotedText(std::string_view text) { return "\"" + EscapedText(text) + "\""; }

// Lua's own "%.14g" where it reads back as the same number, else enough
// digits to; NaN, the infinities and -0 as expressions that evaluate to them.
// -0 must not be a constant: the compiler keeps one constant for 0 and -0.
std::string NumberText(double value)
{
    if (std::isnan(value))
        return "(0/0)";
    // -0 compares equal to 0, so only signbit tells them apart; -1/math.huge evaluates to -0.
    if (value == 0 && std::signbit(value))
        return "(-1/math.huge)";
    if (std::isinf(value))
        return value > 0 ? "math.huge" : "-math.huge";
    // Example: 0.1 prints as 0.1 and reads back equal, so it stays. 1/3 prints as
    // 0.33333333333333, which reads back as a different double, so the 17-digit
    // 0.33333333333333331 is used instead.
    char text[40];
    std::snprintf(text, sizeof text, "%.14g", value);
    if (std::strtod(text, nullptr) != value)
        std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// A long bracket of `level` reads back as `text` unless the text holds its
// closing bracket, or ends in a prefix of it that the closing ']' completes.
bool LongBracketFits(std::string_view text, size_t level)
{
    // Example at level 2: close is "]==]" and open is "]==". The text "a]==" ends in "]==", so
    // appending "]==]" would give "a]==]==]", which closes early at the text's own bracket; level
    // 3 is tried next.
    std::string close = "]" + std::string(level, '=') + "]";
    if (text.find(close) != std::string_view::npos)
        return false;
    std::string_view open = std::string_view(close).substr(0, close.size() - 1);
    return text.size() < open.size() || text.substr(text.size() - open.size()) != open;
}

// Lua's lexer turns carriage returns in long brackets into line feeds, and a
// zero byte ends the text for C readers: such strings are written quoted.
std::string StringValueText(std::string_view text)
{
    // Zero bytes and carriage returns force the quoted form, in which EscapedText escapes both.
    if (text.find('\0') != std::string_view::npos || text.find('\r') != std::string_view::npos)
        return QuotedText(text);
    // Each rejected level adds one '='. The loop ends because a text cannot hold a closing bracket
    // with more '=' signs than its own length.
    size_t level = 2;
    while (!LongBracketFits(text, level))
        ++level;
    std::string equals(level, '=');
    std::string out = "[" + equals + "[";
    // Example: the text "\nx" is written as [==[ followed by two line feeds, then x]==], and it
    // reads back with its leading line feed.
    if (!text.empty() && text[0] == '\n')
        out += '\n';  // the lexer drops a line feed right after the bracket
    out.append(text);
    out += "]" + equals + "]";
    return out;
}

// The length comes from Lua, so embedded zero bytes survive. The view points into Lua's string and
// is valid only while that value stays on the stack.
std::string_view StringAt(lua_State* L, int index)
{
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return {text, length};
}

// The expression naming a class global: the name itself when it is an
// identifier, else a lookup in the globals table.
std::string ClassExpression(const std::string& name)
{
    // For example "Player" stays Player, and "my-class" becomes _G [ "my-class" ].
    return IsIdentifier(name) ? name : "_G [ " + QuotedText(name) + " ]";
}

}  // namespace

// SerializerCommon -------------------------------------------------------------

SerializerCommon::SerializerCommon()
{
    DeclareTypeRecord<SerializerCommon, DIVALuaObject>(this);
}

SerializerCommon::~SerializerCommon() { SerializerCommon::Clear(); }

void SerializerCommon::Clear()
{
    lastId_ = 0;
    identities_.clear();  // ids restart at 1, so old identities must not keep theirs
    objects_.clear();
    tables_.clear();
}

// DIVASerializer ---------------------------------------------------------------

DIVASerializer::DIVASerializer()
{
    DeclareTypeRecord<DIVASerializer, SerializerCommon>(this);
}

// Also drops the queued objects and the roots, so the next document starts from nothing.
void DIVASerializer::Clear()
{
    SerializerCommon::Clear();
    pending_.clear();
    returns_.clear();
}

uint32_t DIVASerializer::IdentityId(const void* identity)
{
    // try_emplace inserts a placeholder 0 only on first sight, and the counter then hands out the
    // next id. Ids therefore start at 1 after Clear and are never reused: pointers A, B, A get 1,
    // 2, 1.
    auto [entry, inserted] = identities_.try_emplace(identity, 0);
    if (inserted)
        entry->second = ++lastId_;
    return entry->second;
}

uint32_t DIVASerializer::IdForStackValue(LuaStackView& view, int index)
{
    lua_State* L = view.State();
    index = view.NormalizeIndex(index);
    // Every value gets an id from its pointer identity, but only userdata and tables get a record.
    uint32_t id = IdentityId(lua_topointer(L, index));
    // Checking the maps first stops cycles. Both register functions enter their record before
    // following any reference, so a path leading back to this value ends here.
    if (objects_.count(id) || tables_.count(id))
        return id;
    int type = lua_type(L, index);
    if (type == LUA_TUSERDATA)
        RegisterObject(view, index, id);
    else if (type == LUA_TTABLE)
        RegisterTable(view, index, id);
    return id;
}

void DIVASerializer::RegisterObject(LuaStackView& view, int index, uint32_t id)
{
    lua_State* L = view.State();
    DIVALuaObject* object = view.GetObject<DIVALuaObject>(index, false);
    if (!object)
        return;  // a userdata of another library has nothing to write
    int top = lua_gettop(L);
    const char* ownName = static_cast<RTTIBase*>(object)->ClassName();
    std::string className = ownName ? ownName : "";
    // A script getClassName method overrides the native class name. If the call fails the native
    // name stays, and a non-string result leaves the name empty.
    lua_getfield(L, index, "getClassName");
    if (lua_isfunction(L, -1)) {
        lua_pushvalue(L, index);
        if (view.CallWithTraceback(1, 1) == 0)
            className = lua_isstring(L, -1) ? std::string(StringAt(L, -1)) : std::string();
    }
    // Drops the method and whatever the call left behind, either its result or its error.
    lua_settop(L, top);

    ScriptClassHolder* holder = object->GetScriptClassHolder();
    // The record is created before the instance table is followed, so references back to this
    // object find it.
    SerializedObjectRecord& record = objects_[id];
    record.object = object;
    record.userdata.Assign(view, index, false);
    record.className = className;
    // Singletons are named in the document by their class global rather than created.
    record.singleton = holder && holder->GetSingleton();
    // Queued for WriteObjectInits, which writes one initObject call for each queued id that is
    // still alive.
    pending_.push_back(id);
    // Only non-singletons pass on their instance table; registering it gives it an id and walks
    // its contents.
    if (!record.singleton && object->PushInstanceTable(view))
        IdForStackValue(view, -1);
    lua_settop(L, top);
}

void DIVASerializer::RegisterTable(LuaStackView& view, int index, uint32_t id)
{
    lua_State* L = view.State();
    // Recorded before the walk, so cycles through this table stop in IdForStackValue.
    tables_[id].Assign(view, index, false);
    // Beyond 128 nested tables, or when the stack cannot grow by 8 slots, the contents are left
    // unwalked. TableValueText registers them when WriteTableInitializers writes this table.
    if (registrationDepth_ >= kMaxRegistrationDepth || !lua_checkstack(L, 8))
        return;  // walked when its initialiser is written
    ++registrationDepth_;
    int table = view.StartTableWalk(index);
    // Only values are followed. Keys that are tables or objects are not registered, and
    // WriteTableEntries skips them.
    while (view.NextTableEntry(table))
        IdForStackValue(view, -1);
    --registrationDepth_;
}

uint32_t DIVASerializer::IdForObject(DIVALuaObject* object)
{
    // Returns 0, which IdentityId never hands out, when there is no script runtime or no main
    // state.
    if (!RegistryHas<ScriptRuntime>() || !Registry<ScriptRuntime>()->MainState())
        return 0;
    // A set object is pushed on a fresh stack. An unset one becomes nil on the main stack, so it
    // still gets an id.
    ScopedLuaStackView view = object ? object->PushSelfOnNewStack() : MainStackView();
    if (!object)
        lua_pushnil(view.State());
    return IdForStackValue(view, -1);
}

void DIVASerializer::Serialize(LuaStackView& view, int index)
{
    // Each call adds one value to the return list, in call order. A root serialized twice is
    // returned twice.
    returns_.push_back(IdForStackValue(view, index));
}

bool DIVASerializer::IsSingletonObject(uint32_t id) const
{
    auto record = objects_.find(id);
    // Unknown ids count as not singleton.
    return record != objects_.end() && record->second.singleton;
}

// Writing ----------------------------------------------------------------------

void DIVASerializer::WriteDocument(StreamBase& out, LuaStackView& view)
{
    ScopedLuaStackView scope(view.State());
    out.Printf("%s\n", HeaderLineText());
    // A reader passed as the chunk's argument is used; otherwise the document creates its own.
    out.Printf("serializer = ... or %s.new ()\n", ReaderClassName());
    out.Printf("\n");
    out.Printf("local function init ( objects )\n\n");
    // At run time init is called only after the objects table exists, even though its body is
    // written first.
    WriteTableInitializers(out, view);
    WriteObjectInits(out, view);
    out.Printf("end\n\n");
    out.Printf("--Declaring Objects\n");
    out.Printf("local objects = {\n\n");
    WriteTableDeclarations(out);
    WriteInstanceDeclarations(out);
    out.Printf("}\n\n");
    out.Printf("init ( objects )\n");
    WriteReturns(out);
}

std::string DIVASerializer::WriteToString(LuaStackView& view)
{
    MemoryStream stream;
    WriteDocument(stream, view);
    // Rewinds so the whole document can be read back; the resize keeps only the bytes actually
    // read.
    stream.Seek(0, STREAM_SEEK_SET);
    std::string document(stream.GetLength(), '\0');
    document.resize(stream.ReadBytes(document.data(), uint32_t(document.size())));
    return document;
}

bool DIVASerializer::WriteToFile(LuaStackView& view, const char* fileName)
{
    VfsFileStream file;
    // Returns false without writing anything when the file cannot be opened.
    if (!file.Open(fileName, VfsFileStream::READ_WRITE_NEW))
        return false;
    WriteDocument(file, view);
    file.Close();
    return true;
}

void DIVASerializer::WriteTableInitializers(StreamBase& out, LuaStackView& view)
{
    if (tables_.empty())
        return;
    lua_State* L = view.State();
    out.Printf("\t--Initializing Tables\n");
    out.Printf("\tlocal table\n\n");
    // Writing entries may register tables met since registration; their
    // higher ids come later in this same walk.
    for (auto entry = tables_.begin(); entry != tables_.end(); ++entry) {
        // Each table was declared empty in the objects table, and these statements fill it through
        // the local table.
        out.Printf("\ttable = objects [ 0x%08X ]\n", entry->first);
        if (entry->second.PushValue(view) && lua_istable(L, -1))
            WriteTableEntries(out, view);
        lua_pop(L, 1);
        out.Printf("\n");
    }
}

// One statement per entry of the table on top. An entry is written whole or
// not at all: keys that are neither numbers nor strings, and values the
// reader could not rebuild, are skipped.
void DIVASerializer::WriteTableEntries(StreamBase& out, LuaStackView& view)
{
    lua_State* L = view.State();
    // Without 8 free stack slots the table is written with no entries.
    if (!lua_checkstack(L, 8))
        return;
    int table = view.StartTableWalk(-1);
    while (view.NextTableEntry(table)) {
        int keyType = lua_type(L, -3);
        int valueType = lua_type(L, -1);
        if (valueType == LUA_TNIL || valueType == LUA_TFUNCTION || valueType == LUA_TTHREAD)
            continue;
        if (keyType != LUA_TNUMBER && keyType != LUA_TSTRING)
            continue;
        std::string value;
        if (!TableValueText(view, value))
            continue;
        // Number keys go through NumberText, so fractional keys and special values such as
        // math.huge read back; string keys are quoted.
        if (keyType == LUA_TNUMBER)
            out.Printf("\t%s [ %s ]\t= ", "table", NumberText(lua_tonumber(L, -3)).c_str());
        else
            out.Printf("\t%s [ %s ] = ", "table", QuotedText(StringAt(L, -3)).c_str());
        out.WriteBytes(value.data(), uint32_t(value.size()));
        out.Printf("\n");
    }
}

// The text of the table entry value on top; false when it cannot be written.
bool DIVASerializer::TableValueText(LuaStackView& view, std::string& text)
{
    lua_State* L = view.State();
    char id[16];
    switch (lua_type(L, -1)) {
    case LUA_TBOOLEAN:
        text = lua_toboolean(L, -1) ? "true" : "false";
        return true;
    case LUA_TNUMBER:
        text = NumberText(lua_tonumber(L, -1));
        return true;
    case LUA_TSTRING:
        text = StringValueText(StringAt(L, -1));
        return true;
    case LUA_TLIGHTUSERDATA:
        // Light userdata is written as its identity id, a plain number, not as a reference into
        // objects.
        std::snprintf(id, sizeof id, "0x%08X", IdentityId(lua_topointer(L, -1)));
        text = id;
        return true;
    case LUA_TTABLE:
    case LUA_TUSERDATA: {
        uint32_t valueId = IdForStackValue(view, -1);
        auto object = objects_.find(valueId);
        // A singleton anywhere in the graph is named by its class global rather than by an id.
        if (object != objects_.end() && object->second.singleton) {
            text = ClassExpression(object->second.className);
            return true;
        }
        // A userdata that RegisterObject rejected has no record, so its entry is dropped.
        if (object == objects_.end() && !tables_.count(valueId))
            return false;
        std::snprintf(id, sizeof id, "0x%08X", valueId);
        text = std::string("objects [ ") + id + " ]";
        return true;
    }
    default:
        return false;
    }
}

void DIVASerializer::WriteObjectInits(StreamBase& out, LuaStackView& view)
{
    lua_State* L = view.State();
    // WriteSerialized may register further objects; they join this loop.
    while (!pending_.empty()) {
        uint32_t id = pending_.front();
        pending_.pop_front();
        auto entry = objects_.find(id);
        if (entry == objects_.end())
            continue;
        int top = lua_gettop(L);
        // The object may have been deleted since it was registered.
        SerializedObjectRecord& record = entry->second;
        // The object counts as alive only when the held userdata still resolves to the same native
        // pointer that was registered.
        bool alive = record.userdata.PushValue(view) && DIVALuaObject::FromUserdata(L, -1) == record.object;
        lua_settop(L, top);
        if (!alive)
            continue;
        DIVALuaObject* object = record.object;
        bool singleton = record.singleton;
        std::string className = record.className;

        // The class name goes into a Lua comment and is escaped, so a line feed in it cannot end
        // the comment.
        out.Printf("\t--%s\n", EscapedText(className).c_str());
        out.Printf("\tserializer:initObject (\n");
        if (singleton) {
            // Each call has the form initObject(target, instance table, state). A singleton is
            // reached through its class global and has no instance table.
            out.Printf("\t\t%s,\n", ClassExpression(className).c_str());
            out.Printf("\t\tnil,\n");
        } else {
            out.Printf("\t\tobjects [ 0x%08X ],\n", id);
            // IdForStackValue returns the id the instance table got in RegisterObject, or
            // registers the table if it has changed since.
            object->PushInstanceTable(view);
            out.Printf("\t\tobjects [ 0x%08X ],\n", IdForStackValue(view, -1));
            lua_settop(L, top);
        }
        // WriteSerialized fills this fresh table with the object's state. settop then keeps
        // exactly one slot above the starting top, whatever the call pushed.
        lua_newtable(L);
        object->WriteSerialized(view, this);
        lua_settop(L, top + 1);
        out.Printf("\t\t{");
        // An empty state table is written as {} on one line; a non-empty one closes on its own
        // line.
        uint32_t written = lua_istable(L, -1) ? WriteStateTable(out, view, 3) : 0;
        out.Printf(written ? "\t\t}\n" : "}\n");
        lua_settop(L, top);
        out.Printf("\t)\n\n");
    }
}

// The state table on top, as constructor items; object references in it are
// ids that the owner wrote as numbers. Returns the entries written.
uint32_t DIVASerializer::WriteStateTable(StreamBase& out, LuaStackView& view, uint32_t depth)
{
    lua_State* L = view.State();
    // Nested tables recurse, so each level first checks for 8 free stack slots; if they are
    // missing, this level writes nothing.
    if (!lua_checkstack(L, 8))
        return 0;
    std::string indent(depth, '\t');
    uint32_t written = 0;
    int table = view.StartTableWalk(-1);
    while (view.NextTableEntry(table)) {
        int valueType = lua_type(L, -1);
        if (valueType == LUA_TNIL || valueType == LUA_TFUNCTION || valueType == LUA_TUSERDATA ||
            valueType == LUA_TTHREAD)
            continue;
        std::string value;
        bool inlineTable = false;
        if (valueType == LUA_TTABLE) {
            uint32_t id = IdentityId(lua_topointer(L, -1));
            // An already registered table is referenced by id, not copied, so it stays shared with
            // the rest of the graph.
            if (tables_.count(id)) {
                char text[40];
                std::snprintf(text, sizeof text, "objects [ 0x%08X ],\n", id);
                value = text;
            } else {
                const void* identity = lua_topointer(L, -1);
                bool onPath = false;
                // Linear search over the chain of open tables, which is at most kMaxInlineDepth
                // long.
                for (const void* open : inlinePath_)
                    onPath = onPath || open == identity;
                // depth starts at 3 from WriteObjectInits and also sets the indent. Calls run at
                // depths 4 to 64 for nested tables, so at most 61 nested levels are inlined.
                if (onPath || depth >= kMaxInlineDepth)
                    continue;  // a cycle or too deep to read back
                inlineTable = true;
            }
        } else if (valueType == LUA_TBOOLEAN) {
            value = lua_toboolean(L, -1) ? "true,\n" : "false,\n";
        } else if (valueType == LUA_TNUMBER) {
            value = NumberText(lua_tonumber(L, -1)) + ",\n";
        } else if (valueType == LUA_TSTRING) {
            value = StringValueText(StringAt(L, -1)) + ",\n";
        } else if (valueType == LUA_TLIGHTUSERDATA) {
            char text[40];
            std::snprintf(text, sizeof text, "0x%08" PRIXPTR ",\n", reinterpret_cast<uintptr_t>(lua_touserdata(L, -1)));
            value = text;
        } else {
            continue;
        }

        // The line feed comes only before the first item, so an empty table stays {}.
        if (written++ == 0)
            out.Printf("\n");
        int keyType = lua_type(L, -3);
        if (keyType == LUA_TNUMBER)
            out.Printf("%s[ %s ]\t= ", indent.c_str(), NumberText(lua_tonumber(L, -3)).c_str());
        else if (keyType == LUA_TSTRING)
            out.Printf("%s[ %s ] = ", indent.c_str(), QuotedText(StringAt(L, -3)).c_str());
        if (!inlineTable) {
            out.WriteBytes(value.data(), uint32_t(value.size()));
            continue;
        }
        out.Printf("{");
        // Pushed before recursing and popped after, so only the ancestors of the current table are
        // on the path. A table reached through two separate branches is inlined twice.
        inlinePath_.push_back(lua_topointer(L, -1));
        uint32_t nested = WriteStateTable(out, view, depth + 1);
        inlinePath_.pop_back();
        if (nested)
            out.Printf("%s},\n", indent.c_str());
        else
            out.Printf("},\n");
    }
    return written;
}

void DIVASerializer::WriteTableDeclarations(StreamBase& out)
{
    if (tables_.empty())
        return;
    out.Printf("\t--Declaring Tables\n");
    // tables_ is ordered by id, so declarations come out in ascending id order.
    for (const auto& entry : tables_)
        out.Printf("\t[ 0x%08X ] = {},\n", entry.first);
    out.Printf("\n");
}

void DIVASerializer::WriteInstanceDeclarations(StreamBase& out)
{
    if (objects_.empty())
        return;
    out.Printf("\t--Declaring Instances\n");
    for (const auto& [id, record] : objects_) {
        if (record.singleton)
            continue;
        // Each non-singleton is created through its class's new and passed with its id to the
        // reader's registerObjectID; the result is stored under that id.
        out.Printf("\t[ 0x%08X ] = serializer:registerObjectID ( %s.new (), 0x%08X ),\n", id,
                   ClassExpression(record.className).c_str(), id);
    }
    out.Printf("\n");
}

void DIVASerializer::WriteReturns(StreamBase& out)
{
    if (returns_.empty())
        return;
    out.Printf("\n");
    out.Printf("--Returning Tables\n");
    out.Printf("return ");
    // Roots come out in Serialize order, separated by commas, so the chunk returns them as
    // multiple values.
    for (size_t i = 0; i < returns_.size(); ++i) {
        if (i > 0)
            out.Printf(", ");
        uint32_t id = returns_[i];
        if (IsSingletonObject(id))
            out.Printf("%s", ClassExpression(objects_[id].className).c_str());
        else
            out.Printf("objects [ 0x%08X ]", id);
    }
    out.Printf("\n");
}

// Script functions ---------------------------------------------------------------

namespace {

// Only tables and userdata can be roots; for anything else the one-shot functions do nothing.
bool IsSerializable(lua_State* L, int index)
{
    int type = lua_type(L, index);
    return type == LUA_TTABLE || type == LUA_TUSERDATA;
}

}  // namespace

// serializeToFile(fileName, value) writes a document for one root and returns nothing, even when
// the file cannot be opened.
int DIVASerializer::serializeToFile(lua_State* L)
{
    LuaStackView view(L);
    if (lua_type(L, 1) != LUA_TSTRING || !IsSerializable(L, 2))
        return 0;
    // A fresh serializer for each call, so no earlier registrations reach this document.
    DIVASerializer serializer;
    serializer.Serialize(view, 2);
    serializer.WriteToFile(view, lua_tostring(L, 1));
    return 0;
}

// serializeToString(value) returns the document; pushing it with its length keeps any zero bytes.
int DIVASerializer::serializeToString(lua_State* L)
{
    LuaStackView view(L);
    if (!IsSerializable(L, 1))
        return 0;
    DIVASerializer serializer;
    serializer.Serialize(view, 1);
    std::string document = serializer.WriteToString(view);
    lua_pushlstring(L, document.data(), document.size());
    return 1;
}

// Adds the second argument as another root of this instance; repeated calls accumulate until an
// export.
int DIVASerializer::serialize(lua_State* L)
{
    LuaStackView view(L);
    if (DIVASerializer* self = ScriptSelf<DIVASerializer>(view, "U"))
        self->Serialize(view, 2);
    return 0;
}

int DIVASerializer::exportToString(lua_State* L)
{
    LuaStackView view(L);
    DIVASerializer* self = ScriptSelf<DIVASerializer>(view, "U");
    if (!self)
        return 0;
    // Writes a document for every root serialized on this instance so far.
    std::string document = self->WriteToString(view);
    lua_pushlstring(L, document.data(), document.size());
    return 1;
}

int DIVASerializer::exportToFile(lua_State* L)
{
    LuaStackView view(L);
    DIVASerializer* self = ScriptSelf<DIVASerializer>(view, "US");
    const char* fileName = view.ReadString(2, nullptr);
    // Writes nothing when self or the file name is missing.
    if (self && fileName)
        self->WriteToFile(view, fileName);
    return 0;
}

void DIVASerializer::PublishScriptConstants(LuaStackView& view)
{
    static const luaL_Reg functions[] = {
        {"serializeToFile", &DIVASerializer::serializeToFile},
        {"serializeToString", &DIVASerializer::serializeToString},
        {nullptr, nullptr},
    };
    // luaL_register with a null name puts the functions into the table on top of the stack.
    luaL_register(view.State(), nullptr, functions);
}

void DIVASerializer::RegisterScriptMethods(LuaStackView& view)
{
    static const luaL_Reg methods[] = {
        {"serialize", &DIVASerializer::serialize},
        {"exportToString", &DIVASerializer::exportToString},
        {"exportToFile", &DIVASerializer::exportToFile},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
