#pragma once

#include "core/GlobalsRegistry.h"

class HttpTransferManager : public RegistrySingleton<HttpTransferManager> {
public:
    // Once per frame: advances the busy transfers and finishes completed ones.
    void Process() {}
};
