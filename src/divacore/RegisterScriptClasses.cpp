#include "divacore/RegisterScriptClasses.h"

#include "divacore/GlobalsRegistry.h"
#include "divacore/ScriptRuntime.h"

void RegisterScriptClasses(GlobalsRegistry* registry)
{
    ScriptRuntime* runtime = GlobalsRegistry::GetOrCreate<ScriptRuntime>(registry);
    runtime->Open();
    runtime->OpenLibraries();
}
