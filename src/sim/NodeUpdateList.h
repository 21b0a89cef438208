#pragma once

#include "core/GlobalsRegistry.h"

class NodeUpdateList : public RegistrySingleton<NodeUpdateList> {
};
