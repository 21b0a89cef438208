#pragma once
// The simulation singleton: runs one frame per host tick. It is the context's
// teardown hook: when the context ends, its EVENT_FINALIZE listener runs while
// every singleton still exists.

#include "divacore/EventEmitter.h"
#include "divacore/GlobalsRegistry.h"
#include "divacore/ScriptClassHolder.h"

class DIVASim : public RegistryTeardownHook, public SingletonEventEmitter {
    DIVA_SINGLETON_CLASS(DIVASim)

    enum : uint32_t { EVENT_FINALIZE = 0 };

    DIVASim();

    void Finalize() override;
    void RunFrame();

    void PublishScriptConstants(LuaStackView& view) override;

    static int setListener(lua_State* L);

    // The fixed length of one simulation step, in seconds.
    double step = 1.0 / 60.0;
};
