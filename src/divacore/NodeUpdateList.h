#pragma once

#include "divacore/GlobalsRegistry.h"

class NodeUpdateList : public RegistrySingleton<NodeUpdateList> {
};
