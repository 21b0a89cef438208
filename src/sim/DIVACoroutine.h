#pragma once

#include "core/ScriptClassHolder.h"

class DIVACoroutine : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVACoroutine)

    DIVACoroutine();
};
