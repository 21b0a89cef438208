#include "divacore/RegisterScriptClasses.h"

#include "divacore/DIVAFoo.h"
#include "divacore/DIVAFooMgr.h"
#include "divacore/DIVALogMgr.h"
#include "divacore/GlobalsRegistry.h"
#include "divacore/ScriptRuntime.h"

void RegisterScriptClasses(GlobalsRegistry* registry)
{
    ScriptRuntime* runtime = GlobalsRegistry::GetOrCreate<ScriptRuntime>(registry);
    runtime->Open();
    runtime->OpenLibraries();
    GlobalsRegistry::GetOrCreate<DIVALogMgr>(registry);
    RegisterDefaultLogMessages();

    GlobalsRegistry::GetOrCreate<FactoryClassHolder<DIVAFoo>>(registry)->Publish();
    GlobalsRegistry::GetOrCreate<SingletonClassHolder<DIVAFooMgr>>(registry)->Publish();
    GlobalsRegistry::GetOrCreate<SingletonClassHolder<DIVALogMgr>>(registry)->Publish();
}
