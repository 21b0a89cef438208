#pragma once

#include "core/GlobalsRegistry.h"

class VertexFormatPresets : public RegistrySingleton<VertexFormatPresets> {
};
