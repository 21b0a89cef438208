#pragma once
// What a script-visible class includes: the class holders and their
// declaration macros, the stack view's argument checks and reads, ScriptSelf,
// and PublishConstants.
//
// Writing a script class
// - Header: `class DIVAThing : public virtual DIVALuaObject` (or a script base
//   such as ScriptableStream) opens with DIVA_FACTORY_CLASS(DIVAThing) or
//   DIVA_SINGLETON_CLASS(DIVAThing). Then the C++ members that do the work
//   (these are what tests and other engine code call), then the overrides of
//   PublishScriptConstants/RegisterScriptMethods, then the script functions:
//   static members named exactly as the script calls them (`load`, `getSize`),
//   each `static int name(lua_State* L)`.
// - Source: constructor (DeclareTypeRecord), the C++ members, then the script
//   functions, then PublishScriptConstants and RegisterScriptMethods last,
//   each one luaL_Reg table in the order the class's description lists it.
// - A script function is thin: `LuaStackView view(L);`, then
//   `auto* self = ScriptSelf<DIVAThing>(view, "U...")` (null: return 0),
//   read the arguments through the view, call a member, push the results.
// - Class constants are one PublishConstants table; a class calls its base's
//   PublishScriptConstants and RegisterScriptMethods first.
// - Behaviour a family shares lives once in its base: a script function
//   there fetches the base and calls a virtual member (ScriptableStream's
//   `close` over `Close`). Children an object holds for its Lua side live in
//   a HeldObjectArray.

#include <cstddef>
#include <initializer_list>

#include <lua.hpp>

#include "core/DIVALuaObject.h"
#include "core/LuaStackView.h"
#include "core/ScriptClassHolder.h"

// Whether instance methods check their argument signatures (on by default).
// Every method asks, so the answer is kept for the registry it was read in;
// the log manager forgets it whenever the flag or the manager changes.
struct TypeCheckCache {
    const GlobalsRegistry* registry;  // null: read the manager again
    bool enabled;
};
inline TypeCheckCache typeCheckCache{nullptr, true};
bool LuaParamTypeCheckLookup();
inline bool LuaParamTypeCheckEnabled()
{
    const GlobalsRegistry* current = GlobalsRegistry::Current();
    if (current && typeCheckCache.registry == current)
        return typeCheckCache.enabled;
    return LuaParamTypeCheckLookup();
}

// The start of every instance method: checks the signature while type checking
// is on, then fetches the object from argument 1 (null: return no values).
// Argument 1 is looked at once: an engine userdata there satisfies a leading
// "U", and only the letters after it are matched.
template <class T>
T* ScriptSelf(LuaStackView& view, const char* signature)
{
    bool check = LuaParamTypeCheckEnabled();
    if (signature[0] == 'U') {
        if (EngineUserdata* self = view.EnginePayload(1)) {
            if (check && signature[1] != '\0' && !view.VerifyArgTypes(2, signature + 1))
                return nullptr;
            return view.CastPayload<T>(*self, 1);
        }
    }
    if (check && !view.VerifyArgTypes(1, signature))
        return nullptr;
    return view.GetObject<T>(1);
}

struct ScriptConstant {
    const char* name;
    double value;
};

// Stores each constant as a number field of the table on top, in the given order.
void PublishConstants(LuaStackView& view, std::initializer_list<ScriptConstant> constants);
