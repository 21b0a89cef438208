#pragma once

#include "core/GlobalsRegistry.h"

class NodeUpdateList : public RegistrySingleton<NodeUpdateList> {
public:
    // Once per simulation step: updates the scheduled nodes in dependency order.
    void UpdatePass() {}
};
