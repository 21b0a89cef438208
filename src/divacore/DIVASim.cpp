/*
 * Raises EVENT_FINALIZE to the script listener at teardown, advances the action manager by one
 * fixed step each frame, and puts the event id and a setListener function into a script table.
 */
#include "divacore/DIVASim.h"

#include "divacore/DIVAActionMgr.h"

DIVASim::DIVASim()
{
    DeclareTypeRecord<DIVASim, DIVALuaObject, SingletonEventEmitter>(this);
}

void DIVASim::Finalize()
{
    RaiseEvent(EVENT_FINALIZE);
}

// One pass of the action tree per frame.
void DIVASim::RunFrame()
{
    // Skipped when the current registry holds no action manager; with the default step of 1/60 s,
    // each frame passes about 0.0167 to Update.
    if (RegistryHas<DIVAActionMgr>())
        Registry<DIVAActionMgr>()->Update(float(step));
}

void DIVASim::PublishScriptConstants(LuaStackView& view)
{
    lua_State* L = view.State();
    // Both fields are written into the table at stack index -2, so the caller must have that table
    // on the stack before calling this.
    lua_pushnumber(L, EVENT_FINALIZE);
    lua_setfield(L, -2, "EVENT_FINALIZE");
    lua_pushcfunction(L, &DIVASim::setListener);
    lua_setfield(L, -2, "setListener");
}

int DIVASim::setListener(lua_State* L)
{
    LuaStackView view(L);
    // Does nothing when no DIVASim exists in the registry; it returns no values to Lua.
    if (DIVASim* sim = Registry<DIVASim>())
        sim->StoreListenerFromScript(view);
    return 0;
}
