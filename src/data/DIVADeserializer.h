#pragma once
// The native half of reading a serialised document back: the document's own
// statements create the instances and tables, and call back here to record
// each new object under its id and to hand it its instance table and state.

#include "data/DIVASerializer.h"

class DIVADeserializer : public SerializerCommon {
    DIVA_FACTORY_CLASS(DIVADeserializer)

    DIVADeserializer();

    void RegisterScriptMethods(LuaStackView& view) override;

    void RegisterObjectId(DIVALuaObject* object, uint32_t id);
    // The object registered under the id, or null when there is none or it
    // has been destroyed since.
    DIVALuaObject* ObjectForId(uint32_t id) const;

    static int registerObjectID(lua_State* L);
    static int initObject(lua_State* L);
};
