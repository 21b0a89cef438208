/*
 * Runs the walks of the action tree and exposes the manager to scripts as class functions. Each
 * Update runs passes over the root until the pass count is reached, and the count may grow during
 * the walk when MarkNew schedules a started action. The root is held by a strong reference for the
 * whole walk so that a script replacing it cannot free it between passes.
 */
#include "sim/DIVAActionMgr.h"

#include "sim/DIVAAction.h"

namespace {

DIVAActionMgr* Manager() { return RegistryHas<DIVAActionMgr>() ? Registry<DIVAActionMgr>() : nullptr; }

bool LastArgumentIsTrue(lua_State* L)
{
    int last = lua_gettop(L);
    // Only a boolean true counts; a number, nil or a missing argument turns the setting off.
    return last > 0 && lua_type(L, last) == LUA_TBOOLEAN && lua_toboolean(L, last);
}

}  // namespace

DIVAActionMgr::DIVAActionMgr()
{
    DeclareTypeRecord<DIVAActionMgr, DIVALuaObject>(this);
}

DIVAActionMgr::~DIVAActionMgr()
{
    ReleaseHeldObject(root_);
    root_ = nullptr;
}

void DIVAActionMgr::Update(float step)
{
    if (!root_)
        return;
    // Pass is -1 between walks, so this asks for a single pass, pass 0, unless a start raises the
    // count.
    passCount = uint32_t(pass + 2);
    StrongRef<DIVAAction> root(root_);
    // Starts during pass k raise the pass count to k + 2: re-read it every pass.
    for (pass = 0; uint32_t(pass) < passCount; ++pass)
        root->Update(step, uint32_t(pass), true);
    // Back to -1 so that starts made between walks schedule themselves for pass 0 of the next
    // walk.
    pass = -1;
    currentAction = nullptr;
}

DIVAAction* DIVAActionMgr::GetOrCreateRoot()
{
    if (!root_) {
        // Created on first request and held by the manager; script calls to getRoot create it as
        // well.
        root_ = new DIVAAction();
        HoldObject(root_);
    }
    return root_;
}

void DIVAActionMgr::SetRoot(DIVAAction* root)
{
    if (root == root_)
        return;
    HoldObject(root);
    DIVAAction* old = root_;
    root_ = root;
    ReleaseHeldObject(old);
}

int DIVAActionMgr::getRoot(lua_State* L)
{
    DIVAActionMgr* manager = Manager();
    if (!manager)
        return 0;
    LuaStackView view(L);
    view.PushObject(manager->GetOrCreateRoot());
    return 1;
}

int DIVAActionMgr::setProfilingEnabled(lua_State* L)
{
    if (DIVAActionMgr* manager = Manager())
        manager->profilingEnabled = LastArgumentIsTrue(L);
    return 0;
}

int DIVAActionMgr::setRoot(lua_State* L)
{
    DIVAActionMgr* manager = Manager();
    if (!manager)
        return 0;
    LuaStackView view(L);
    int last = lua_gettop(L);
    // A last argument that is not an action gives null, which leaves the tree empty.
    manager->SetRoot(last > 0 ? view.GetObject<DIVAAction>(last) : nullptr);
    return 0;
}

int DIVAActionMgr::setThreadInfoEnabled(lua_State* L)
{
    if (DIVAActionMgr* manager = Manager())
        manager->threadInfoEnabled = LastArgumentIsTrue(L);
    return 0;
}

void DIVAActionMgr::PublishScriptConstants(LuaStackView& view)
{
    static const luaL_Reg functions[] = {
        {"getRoot", &DIVAActionMgr::getRoot},
        {"setProfilingEnabled", &DIVAActionMgr::setProfilingEnabled},
        {"setRoot", &DIVAActionMgr::setRoot},
        {"setThreadInfoEnabled", &DIVAActionMgr::setThreadInfoEnabled},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, functions);
}
