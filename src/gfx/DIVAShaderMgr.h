#pragma once

#include "core/ScriptBinding.h"

class DIVAShaderMgr : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(DIVAShaderMgr)

    DIVAShaderMgr();
};
