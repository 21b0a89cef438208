/*
 * The native side of deserialisation. The document's statements call registerObjectID to record
 * each object under its id, then initObject to give an object its instance table and let it read
 * its state. ObjectForId resolves ids only for objects that are still alive.
 */
#include "data/DIVADeserializer.h"

DIVADeserializer::DIVADeserializer()
{
    DeclareTypeRecord<DIVADeserializer, SerializerCommon>(this);
}

void DIVADeserializer::RegisterObjectId(DIVALuaObject* object, uint32_t id)
{
    // operator[] creates the record or overwrites it, so a repeated id replaces the earlier
    // object.
    SerializedObjectRecord& record = objects_[id];
    record.object = object;
    record.alive.Set(object);
}

DIVALuaObject* DIVADeserializer::ObjectForId(uint32_t id) const
{
    auto entry = objects_.find(id);
    // The alive tracker catches objects destroyed after they were registered.
    if (entry == objects_.end() || !entry->second.alive.IsValid())
        return nullptr;
    return entry->second.object;
}

int DIVADeserializer::registerObjectID(lua_State* L)
{
    LuaStackView view(L);
    DIVADeserializer* self = ScriptSelf<DIVADeserializer>(view, "UU");
    if (!self)
        return 0;
    // A non-object argument 2 is not recorded; a missing id defaults to 0.
    if (DIVALuaObject* object = view.GetObject<DIVALuaObject>(2, false))
        self->RegisterObjectId(object, view.ReadUInt32(3, 0));
    // Argument 2 is returned unchanged (nil when missing), whether or not it was recorded.
    if (lua_gettop(L) < 2)
        lua_pushnil(L);
    else
        lua_pushvalue(L, 2);
    return 1;
}

int DIVADeserializer::initObject(lua_State* L)
{
    LuaStackView view(L);
    DIVADeserializer* self = ScriptSelf<DIVADeserializer>(view, "UU*T");
    if (!self || lua_gettop(L) < 2)
        return 0;
    DIVALuaObject* object = view.GetObject<DIVALuaObject>(2, false);
    if (!object)
        return 0;
    // The instance table is adopted only when argument 3 is a table; ReadSerialized gets the
    // deserializer so that it can look up ids.
    if (lua_type(L, 3) == LUA_TTABLE)
        object->AdoptInstanceTable(view);
    object->ReadSerialized(view, self);
    return 0;
}

void DIVADeserializer::RegisterScriptMethods(LuaStackView& view)
{
    static const luaL_Reg methods[] = {
        {"registerObjectID", &DIVADeserializer::registerObjectID},
        {"initObject", &DIVADeserializer::initObject},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
