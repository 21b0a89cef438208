#pragma once

#include "core/ScriptBinding.h"

class DIVACoroutine : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVACoroutine)

    DIVACoroutine();
};
