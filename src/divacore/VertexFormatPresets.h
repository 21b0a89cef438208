/*
 * Declares VertexFormatPresets as a registry singleton with no members of its own.
 */
#pragma once

#include "divacore/GlobalsRegistry.h"

class VertexFormatPresets : public RegistrySingleton<VertexFormatPresets> {
};
