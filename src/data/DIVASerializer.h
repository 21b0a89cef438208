#pragma once
// Turns a graph of script values (tables and engine objects, with everything
// they reach) into Lua source that rebuilds the graph when run. Registration
// gives every table and object an id; the document then declares the tables
// and instances, fills the tables, hands each object its instance table and
// the state its WriteSerialized slot produced, and returns the roots.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "core/ScriptBinding.h"
#include "core/ScriptRef.h"
#include "util/StreamBase.h"

// One registered engine object.
struct SerializedObjectRecord {
    DIVALuaObject* object = nullptr;  // not owned
    ScriptRef userdata;               // keeps the object alive while registered
    std::string className;            // the name the document creates it by
    bool singleton = false;           // named by its global, never declared
    WeakObjectRef alive;              // reading side: null once the object is gone
};

// The id bookkeeping shared by the writing and the reading side.
class SerializerCommon : public virtual DIVALuaObject {
public:
    static constexpr const char* kTypeName = "SerializerCommon";

    SerializerCommon();
    ~SerializerCommon() override;

    virtual const char* HeaderLineText() const { return "--DIVA"; }
    virtual void Clear();

protected:
    std::map<const void*, uint32_t> identities_;  // lua_topointer identity -> id
    uint32_t lastId_ = 0;
    std::map<uint32_t, SerializedObjectRecord> objects_;
    std::map<uint32_t, ScriptRef> tables_;
};

class DIVASerializer : public SerializerCommon {
    DIVA_FACTORY_CLASS(DIVASerializer)

    DIVASerializer();

    void Clear() override;
    virtual const char* ReaderClassName() const { return "DIVADeserializer"; }

    void PublishScriptConstants(LuaStackView& view) override;
    void RegisterScriptMethods(LuaStackView& view) override;

    // The id of the value at `index`, registering it on first sight.
    uint32_t IdForStackValue(LuaStackView& view, int index);
    // The id of a member object; an object that is not set gets the id of
    // nil, which the reading side resolves to no object.
    uint32_t IdForObject(DIVALuaObject* object);
    // Registers the value as a root returned by the document.
    void Serialize(LuaStackView& view, int index);

    void WriteDocument(StreamBase& out, LuaStackView& view);
    std::string WriteToString(LuaStackView& view);
    bool WriteToFile(LuaStackView& view, const char* fileName);

    static int serializeToFile(lua_State* L);
    static int serializeToString(lua_State* L);
    static int serialize(lua_State* L);
    static int exportToString(lua_State* L);
    static int exportToFile(lua_State* L);

private:
    uint32_t IdentityId(const void* identity);
    void RegisterObject(LuaStackView& view, int index, uint32_t id);
    void RegisterTable(LuaStackView& view, int index, uint32_t id);
    bool IsSingletonObject(uint32_t id) const;

    void WriteTableInitializers(StreamBase& out, LuaStackView& view);
    void WriteTableEntries(StreamBase& out, LuaStackView& view);
    void WriteObjectInits(StreamBase& out, LuaStackView& view);
    uint32_t WriteStateTable(StreamBase& out, LuaStackView& view, uint32_t depth);
    void WriteTableDeclarations(StreamBase& out);
    void WriteInstanceDeclarations(StreamBase& out);
    void WriteReturns(StreamBase& out);
    bool TableValueText(LuaStackView& view, std::string& text);

    std::deque<uint32_t> pending_;
    std::vector<uint32_t> returns_;
    std::vector<const void*> inlinePath_;  // state tables being written inline
    uint32_t registrationDepth_ = 0;
};
