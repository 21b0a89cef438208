#pragma once

#include "core/GlobalsRegistry.h"

class HttpTransferManager : public RegistrySingleton<HttpTransferManager> {
};
