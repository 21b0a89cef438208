#pragma once

#include "core/ScriptClassHolder.h"

class DIVAShaderMgr : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(DIVAShaderMgr)

    DIVAShaderMgr();
};
