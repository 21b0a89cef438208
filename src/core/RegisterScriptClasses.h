#pragma once

class GlobalsRegistry;

// Creates the core singletons of a new context, opens its Lua state and
// publishes the script-visible classes.
void RegisterScriptClasses(GlobalsRegistry* registry);
