#pragma once

#include "core/ScriptBinding.h"

class DIVAEaseType : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(DIVAEaseType)

    DIVAEaseType();
};
