/*
 * An empty registry singleton that RegisterScriptClasses creates in every registry it sets up.
 */
#pragma once

#include "divacore/GlobalsRegistry.h"

class HttpTransferManager : public RegistrySingleton<HttpTransferManager> {
};
