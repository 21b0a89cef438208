#pragma once

#include "core/ScriptClassHolder.h"

class DIVAEaseType : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(DIVAEaseType)

    DIVAEaseType();
};
